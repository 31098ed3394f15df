#include "discwright/profile/CurrentProfile.h"

#include <new>

#include "discwright/profile/MediaProfile.h"

namespace {

MediaProfile* g_current = nullptr;  // a plain pointer: nothing runs at process exit

}  // namespace

bool CreateCurrentProfile() {
  if (!g_current) g_current = new (std::nothrow) MediaProfile();
  return g_current != nullptr;
}

void DestroyCurrentProfile() {
  delete g_current;
  g_current = nullptr;
}

MediaProfile* CurrentProfile() { return g_current; }
