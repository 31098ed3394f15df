// Owners for Win32 handles: non-copyable, movable, closed in the destructor.
#pragma once

#include <windows.h>

#include <utility>

// Owns a kernel handle (file, event, thread). Both NULL and INVALID_HANDLE_VALUE
// mean "none", since CreateFile and CreateEvent disagree on which one fails.
class UniqueHandle {
public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle() { Close(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Detach()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Attach(other.Detach());
    return *this;
  }

  bool IsValid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  void Attach(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  HANDLE Detach() { return std::exchange(handle_, nullptr); }
  void Close() {
    if (IsValid()) CloseHandle(handle_);
    handle_ = nullptr;
  }

private:
  HANDLE handle_ = nullptr;
};

// Owns a module from LoadLibrary(Ex)A.
class UniqueModule {
public:
  UniqueModule() = default;
  explicit UniqueModule(HMODULE module) : module_(module) {}
  ~UniqueModule() { Free(); }
  UniqueModule(const UniqueModule&) = delete;
  UniqueModule& operator=(const UniqueModule&) = delete;

  HMODULE Get() const { return module_; }
  explicit operator bool() const { return module_ != nullptr; }
  void Attach(HMODULE module) {
    Free();
    module_ = module;
  }
  void Free() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }

private:
  HMODULE module_ = nullptr;
};

// Owns a search handle from FindFirstFileA.
class UniqueFindHandle {
public:
  explicit UniqueFindHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueFindHandle() {
    if (IsValid()) FindClose(handle_);
  }
  UniqueFindHandle(const UniqueFindHandle&) = delete;
  UniqueFindHandle& operator=(const UniqueFindHandle&) = delete;

  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

private:
  HANDLE handle_;
};

// Owns a GDI object (font, brush, pen, bitmap).
template <typename T>
class UniqueGdiObject {
public:
  UniqueGdiObject() = default;
  explicit UniqueGdiObject(T object) : object_(object) {}
  ~UniqueGdiObject() { Reset(); }
  UniqueGdiObject(const UniqueGdiObject&) = delete;
  UniqueGdiObject& operator=(const UniqueGdiObject&) = delete;

  T Get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void Reset(T object = nullptr) {
    if (object_) DeleteObject(object_);
    object_ = object;
  }

private:
  T object_ = nullptr;
};

// Selects an object into a device context and puts the previous one back.
class ScopedSelectObject {
public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~ScopedSelectObject() {
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Owns a memory device context from CreateCompatibleDC.
class UniqueMemoryDC {
public:
  explicit UniqueMemoryDC(HDC reference) : dc_(CreateCompatibleDC(reference)) {}
  ~UniqueMemoryDC() {
    if (dc_) DeleteDC(dc_);
  }
  UniqueMemoryDC(const UniqueMemoryDC&) = delete;
  UniqueMemoryDC& operator=(const UniqueMemoryDC&) = delete;

  HDC Get() const { return dc_; }

private:
  HDC dc_;
};
