#include <windows.h>

#include "updater/engine/VersionProbe.h"
#include "updater/framework/Handle.h"

namespace patchling {

namespace {

// The probes convert at most 128 bytes at a time; the bounce buffer keeps the
// wchar_t the API writes apart from the char16_t the logic reads.
size_t SystemCodePageToUtf16(const char* text, size_t count, char16_t* out, size_t capacity) {
  wchar_t wide[256];
  const size_t room = capacity < 256 ? capacity : 256;
  if (count == 0 || room == 0 || count > 0x7FFFFFFF) return 0;
  int written = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(count), wide,
                                    static_cast<int>(room));
  if (written <= 0) return 0;
  for (int i = 0; i < written; ++i) out[i] = static_cast<char16_t>(wide[i]);
  return static_cast<size_t>(written);
}

// Reads up to `count` bytes from `offset` of a file opened shared for reading;
// returns the number read, 0 when the file cannot be opened or read.
DWORD ReadFileBytes(const char* path, DWORD offset, unsigned char* buffer, DWORD count) {
  UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return 0;
  if (offset != 0 &&
      SetFilePointer(file.Get(), static_cast<LONG>(offset), nullptr, FILE_BEGIN) ==
          INVALID_SET_FILE_POINTER)
    return 0;
  DWORD read = 0;
  if (!ReadFile(file.Get(), buffer, count, &read, nullptr)) return 0;
  return read;
}

int64_t ReadTextVersion(const char* path) {
  unsigned char buffer[kTextProbeBytes];
  DWORD read = ReadFileBytes(path, 0, buffer, sizeof buffer);
  return ProbeTextVersion(buffer, read, SystemCodePageToUtf16);
}

int64_t ReadHelpVersion(const char* path) {
  unsigned char buffer[kHelpProbeBytes];
  DWORD read = ReadFileBytes(path, kHelpProbeOffset, buffer, sizeof buffer);
  return ProbeHelpVersion(buffer, read, SystemCodePageToUtf16);
}

// The first name EnumResourceNamesA hands out. A numbered name is kept as its 16-bit
// id; a string name is copied, since the enumeration's string dies with the callback.
struct FirstResourceName {
  bool found = false;
  bool numbered = false;
  WORD id = 0;
  char text[256] = {};
};

BOOL CALLBACK KeepFirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* first = reinterpret_cast<FirstResourceName*>(param);
  if (IS_INTRESOURCE(name)) {
    first->numbered = true;
    first->id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    first->found = true;
  } else {
    size_t length = 0;
    while (name[length] && length < sizeof first->text - 1) ++length;
    // A name too long for the buffer would find another resource or none.
    if (name[length] == 0) {
      for (size_t i = 0; i < length; ++i) first->text[i] = name[i];
      first->text[length] = 0;
      first->found = true;
    }
  }
  return FALSE;  // the first one is all we want
}

int64_t ReadResourceVersion(const char* path) {
  // As a data file the module's code is neither mapped for execution nor run, so
  // probing any file, even a foreign or broken one, is harmless.
  UniqueModule module(LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!module) return 0;
  FirstResourceName first;
  EnumResourceNamesA(module.Get(), MAKEINTRESOURCEA(16), KeepFirstName,
                     reinterpret_cast<LONG_PTR>(&first));
  if (!first.found) return 0;
  LPCSTR name = first.numbered ? MAKEINTRESOURCEA(first.id) : first.text;
  HRSRC resource = FindResourceA(module.Get(), name, MAKEINTRESOURCEA(16));
  if (!resource) return 0;
  HGLOBAL loaded = LoadResource(module.Get(), resource);
  if (!loaded) return 0;
  const void* data = LockResource(loaded);
  DWORD size = SizeofResource(module.Get(), resource);
  if (!data) return 0;
  return ProbeResourceVersion(static_cast<const unsigned char*>(data), size);
}

}  // namespace

int64_t GetInstalledVersion(const char* path) {
  switch (ProbeKindForPath(path)) {
    case VersionProbeKind::None: return 0;
    case VersionProbeKind::Text: return ReadTextVersion(path);
    case VersionProbeKind::Help: return ReadHelpVersion(path);
    case VersionProbeKind::Resource: return ReadResourceVersion(path);
  }
  return 0;
}

}  // namespace patchling
