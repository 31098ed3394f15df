// Profiles for the editor, which cannot build the MediaProfile that ApplyProfile and
// ReadRange take. Made and deleted here, on DiscWright's heap.
//
// Interim: the media profile record is not part of the library yet, so the editor gets
// an opaque record of its own kind (InterimHostProfile), which no operation reads.
#include <windows.h>

#include <new>

#include "discwright/entry/DiscWrightApi.h"

namespace {

struct InterimHostProfile {
  unsigned marker = 0x44575046;  // tells a profile made here from a stray pointer
};

}  // namespace

extern "C" {

MediaProfile* __cdecl DiscWright_NewProfile(void) {
  try {
    return reinterpret_cast<MediaProfile*>(new (std::nothrow) InterimHostProfile());
  } catch (...) {
    return nullptr;
  }
}

void __cdecl DiscWright_DeleteProfile(MediaProfile* profile) {
  try {
    delete reinterpret_cast<InterimHostProfile*>(profile);
  } catch (...) {
  }
}

}  // extern "C"
