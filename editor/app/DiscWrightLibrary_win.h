// DiscWright.dll as the editor binds it: LoadLibraryA, then every export by name.
#pragma once

#include <windows.h>

#include <string>

#include "discwright/entry/DiscWrightApi.h"

namespace reelsmith {

struct DiscWrightExports {
#define RS_POINTER(ordinal, result, name, params) PFN_##name name = nullptr;
  DISCWRIGHT_EXPORTS(RS_POINTER)
#undef RS_POINTER
};

class DiscWrightLibrary {
public:
  DiscWrightLibrary() = default;
  ~DiscWrightLibrary() { Unload(); }
  DiscWrightLibrary(const DiscWrightLibrary&) = delete;
  DiscWrightLibrary& operator=(const DiscWrightLibrary&) = delete;

  // Loads the DLL and binds every export; on failure nothing stays loaded and
  // `missing` names the first export that was not found (or the DLL).
  bool Load(const std::string& path, std::string* missing = nullptr);
  void Unload();
  bool Loaded() const { return module_ != nullptr; }
  HMODULE Module() const { return module_; }
  const DiscWrightExports& Api() const { return api_; }

private:
  HMODULE module_ = nullptr;
  DiscWrightExports api_;
};

}  // namespace reelsmith
