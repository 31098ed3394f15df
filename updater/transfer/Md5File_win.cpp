#include <windows.h>

#include <cstdlib>

#include "transfer/Md5.h"

namespace {

class FileHandle {
public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE Get() const { return handle_; }
  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
  HANDLE handle_;
};

class MallocBuffer {
public:
  explicit MallocBuffer(size_t size) : data_(std::malloc(size != 0 ? size : 1)) {}
  ~MallocBuffer() { std::free(data_); }
  MallocBuffer(const MallocBuffer&) = delete;
  MallocBuffer& operator=(const MallocBuffer&) = delete;
  void* Get() const { return data_; }

private:
  void* data_;
};

}  // namespace

bool Md5FileHex(const char* path, char digest[33]) {
  digest[0] = '\0';
  if (path == nullptr) return false;

  FileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;

  // One ReadFile reads at most 4 GiB - 1 bytes; a staged file is never near that, and a
  // file we cannot read whole cannot be one we staged.
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
      size.QuadPart > 0xFFFFFFFE)
    return false;
  const DWORD length = static_cast<DWORD>(size.QuadPart);

  MallocBuffer buffer(length);
  if (buffer.Get() == nullptr) return false;
  DWORD read = 0;
  if (!ReadFile(file.Get(), buffer.Get(), length, &read, nullptr)) return false;

  // A file that shrank since its size was taken is hashed as far as it was read; the
  // digest then simply does not match.
  Md5Hex(buffer.Get(), read, digest);
  return true;
}
