// Profiles for the editor, which cannot build the MediaProfile that ApplyProfile and
// ReadRange take: a default profile made, and deleted, on DiscWright's heap.
#include <windows.h>

#include <new>

#include "discwright/entry/DiscWrightApi.h"
#include "discwright/profile/MediaProfile.h"

extern "C" {

MediaProfile* __cdecl DiscWright_NewProfile(void) {
  try {
    return new (std::nothrow) MediaProfile();
  } catch (...) {
    return nullptr;
  }
}

void __cdecl DiscWright_DeleteProfile(MediaProfile* profile) {
  try {
    delete profile;
  } catch (...) {
  }
}

}  // extern "C"
