// Owners for Win32 handles and memory: one template, non-copyable, movable, the
// resource released in the destructor. Each kind of handle is a traits type that
// says what "none" is and how it is released.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <utility>

namespace patchling {

namespace ownership {

// The owner. Traits provide:
//   using Type = ...;                      the handle type
//   static Type None();                    the value that owns nothing
//   static bool Valid(Type value);         whether a value owns something
//   static void Release(Type value);       gives a valid value back
template <typename Traits>
class UniqueOwner {
public:
  using Type = typename Traits::Type;

  UniqueOwner() = default;
  explicit UniqueOwner(Type value) : value_(value) {}
  ~UniqueOwner() { Reset(); }
  UniqueOwner(const UniqueOwner&) = delete;
  UniqueOwner& operator=(const UniqueOwner&) = delete;
  UniqueOwner(UniqueOwner&& other) noexcept : value_(other.Detach()) {}
  UniqueOwner& operator=(UniqueOwner&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }

  Type Get() const { return value_; }
  bool IsValid() const { return Traits::Valid(value_); }
  explicit operator bool() const { return IsValid(); }

  // Releases what is owned and takes the new value.
  void Reset(Type value = Traits::None()) {
    const Type old = std::exchange(value_, value);
    if (Traits::Valid(old)) Traits::Release(old);
  }
  void Attach(Type value) { Reset(value); }
  Type Detach() { return std::exchange(value_, Traits::None()); }
  // The spellings of the Win32 calls behind them.
  void Close() { Reset(); }
  void Free() { Reset(); }
  // For calls that hand a new handle out through a pointer; releases the old one.
  Type* Receive() {
    Reset();
    return &value_;
  }

private:
  Type value_ = Traits::None();
};

// Kernel handles: both NULL and INVALID_HANDLE_VALUE mean "none", since CreateFile
// and CreateEvent disagree on which one fails.
struct KernelHandleTraits {
  using Type = HANDLE;
  static Type None() { return nullptr; }
  static bool Valid(Type value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
  static void Release(Type value) { CloseHandle(value); }
};

struct ModuleTraits {
  using Type = HMODULE;
  static Type None() { return nullptr; }
  static bool Valid(Type value) { return value != nullptr; }
  static void Release(Type value) { FreeLibrary(value); }
};

struct FindTraits {
  using Type = HANDLE;
  static Type None() { return INVALID_HANDLE_VALUE; }
  static bool Valid(Type value) { return value != INVALID_HANDLE_VALUE && value != nullptr; }
  static void Release(Type value) { FindClose(value); }
};

template <typename T>
struct GdiObjectTraits {
  using Type = T;
  static Type None() { return nullptr; }
  static bool Valid(Type value) { return value != nullptr; }
  static void Release(Type value) { DeleteObject(value); }
};

// A device context of our own (CreateCompatibleDC, CreateDC).
struct CreatedDcTraits {
  using Type = HDC;
  static Type None() { return nullptr; }
  static bool Valid(Type value) { return value != nullptr; }
  static void Release(Type value) { DeleteDC(value); }
};

struct ImageListTraits {
  using Type = HIMAGELIST;
  static Type None() { return nullptr; }
  static bool Valid(Type value) { return value != nullptr; }
  static void Release(Type value) { ImageList_Destroy(value); }
};

// An icon we created (CreateIconIndirect, CopyIcon, LoadImage without LR_SHARED).
// Shared icons from LoadIcon must never be owned.
struct IconTraits {
  using Type = HICON;
  static Type None() { return nullptr; }
  static bool Valid(Type value) { return value != nullptr; }
  static void Release(Type value) { DestroyIcon(value); }
};

struct CoTaskMemoryTraits {
  using Type = void*;
  static Type None() { return nullptr; }
  static bool Valid(Type value) { return value != nullptr; }
  static void Release(Type value) { CoTaskMemFree(value); }
};

// Memory from HeapAlloc on the process heap.
struct ProcessHeapMemoryTraits {
  using Type = void*;
  static Type None() { return nullptr; }
  static bool Valid(Type value) { return value != nullptr; }
  static void Release(Type value) { HeapFree(GetProcessHeap(), 0, value); }
};

struct LocalMemoryTraits {
  using Type = HLOCAL;
  static Type None() { return nullptr; }
  static bool Valid(Type value) { return value != nullptr; }
  static void Release(Type value) { LocalFree(value); }
};

}  // namespace ownership

using UniqueHandle = ownership::UniqueOwner<ownership::KernelHandleTraits>;
using UniqueModule = ownership::UniqueOwner<ownership::ModuleTraits>;
using UniqueFindHandle = ownership::UniqueOwner<ownership::FindTraits>;
template <typename T>
using UniqueGdiObject = ownership::UniqueOwner<ownership::GdiObjectTraits<T>>;
using UniqueCreatedDC = ownership::UniqueOwner<ownership::CreatedDcTraits>;
using UniqueImageList = ownership::UniqueOwner<ownership::ImageListTraits>;
using UniqueIcon = ownership::UniqueOwner<ownership::IconTraits>;
using UniqueCoTaskMemory = ownership::UniqueOwner<ownership::CoTaskMemoryTraits>;
using UniqueHeapMemory = ownership::UniqueOwner<ownership::ProcessHeapMemoryTraits>;
using UniqueLocalMemory = ownership::UniqueOwner<ownership::LocalMemoryTraits>;

// A memory device context compatible with a reference one (nullptr: the screen).
class UniqueMemoryDC : public UniqueCreatedDC {
public:
  explicit UniqueMemoryDC(HDC reference) : UniqueCreatedDC(CreateCompatibleDC(reference)) {}
};

// A window's device context from GetDC, given back with ReleaseDC.
class UniqueWindowDC {
public:
  explicit UniqueWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~UniqueWindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  UniqueWindowDC(const UniqueWindowDC&) = delete;
  UniqueWindowDC& operator=(const UniqueWindowDC&) = delete;

  HDC Get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

private:
  HWND window_;
  HDC dc_;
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

}  // namespace patchling
