// Owners of Win32 handles: non-copyable, closed in the destructor, Attach/Detach.
#pragma once

#include <windows.h>

#include <utility>

namespace dw {

// A kernel handle (file, event, thread). NULL and INVALID_HANDLE_VALUE both mean none,
// as CreateFile and CreateEvent disagree on which one fails.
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

// A module from LoadLibrary(Ex)A.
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
  HMODULE Detach() { return std::exchange(module_, nullptr); }
  void Free() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }

private:
  HMODULE module_ = nullptr;
};

// A GDI object (font, brush, pen, bitmap, region).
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
  T Detach() { return std::exchange(object_, nullptr); }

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

// A memory device context from CreateCompatibleDC.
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

// A window's device context from GetDC, released with ReleaseDC.
class WindowDC {
public:
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;

  HDC Get() const { return dc_; }

private:
  HWND window_;
  HDC dc_;
};

// Global memory from GlobalAlloc (clipboard and drop data, caption texts).
class UniqueGlobal {
public:
  UniqueGlobal() = default;
  explicit UniqueGlobal(HGLOBAL memory) : memory_(memory) {}
  ~UniqueGlobal() { Free(); }
  UniqueGlobal(const UniqueGlobal&) = delete;
  UniqueGlobal& operator=(const UniqueGlobal&) = delete;

  HGLOBAL Get() const { return memory_; }
  HGLOBAL Detach() { return std::exchange(memory_, nullptr); }
  void Free() {
    if (memory_) GlobalFree(memory_);
    memory_ = nullptr;
  }

private:
  HGLOBAL memory_ = nullptr;
};

// Locks global memory for the scope; Data() is null when the lock failed.
class ScopedGlobalLock {
public:
  explicit ScopedGlobalLock(HGLOBAL memory)
      : memory_(memory), data_(memory ? GlobalLock(memory) : nullptr),
        size_(data_ ? GlobalSize(memory) : 0) {}
  ~ScopedGlobalLock() {
    if (data_) GlobalUnlock(memory_);
  }
  ScopedGlobalLock(const ScopedGlobalLock&) = delete;
  ScopedGlobalLock& operator=(const ScopedGlobalLock&) = delete;

  void* Data() const { return data_; }
  SIZE_T Size() const { return size_; }

private:
  HGLOBAL memory_;
  void* data_;
  SIZE_T size_;
};

}  // namespace dw
