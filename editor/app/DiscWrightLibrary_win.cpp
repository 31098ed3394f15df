/*
 * Binds the exports into a local table and stores module and table together only once every name
 * is found. Load unloads first, so a failed call also drops the library loaded before.
 */
#include "editor/app/DiscWrightLibrary_win.h"

namespace reelsmith {

bool DiscWrightLibrary::Load(const std::string& path, std::string* missing) {
  Unload();
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    if (missing) *missing = path;
    return false;
  }
  DiscWrightExports api;
  const char* absent = nullptr;
#define RS_BIND(ordinal, result, name, params)                                          \
  api.name = reinterpret_cast<PFN_##name>(reinterpret_cast<void*>(GetProcAddress(module, #name))); \
  if (!api.name && !absent) absent = #name;
  DISCWRIGHT_EXPORTS(RS_BIND)
#undef RS_BIND
  if (absent) {
    if (missing) *missing = absent;
    FreeLibrary(module);
    return false;
  }
  module_ = module;
  api_ = api;
  return true;
}

void DiscWrightLibrary::Unload() {
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
  // The old pointers lead into the freed module and must not survive it.
  api_ = DiscWrightExports();
}

}  // namespace reelsmith
