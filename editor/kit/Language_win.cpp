// The language resource module: loaded once by its fixed name from the kit's folder,
// texts read from its string table directly (so the copy into the caller's buffer is
// bounded by the caller's capacity and the answer does not depend on LoadString's
// truncation rules).
#include <windows.h>

#include <cstring>
#include <string>

#include "discwright/host/UiKit.h"
#include "editor/kit/KitState_win.h"

namespace rskit {
namespace {

HMODULE g_language = nullptr;
bool g_triedLoading = false;
char g_languagePath[MAX_PATH];  // "" = RsLang.dll beside the kit

// The text's UTF-16 characters in its string-table block, or false when it is absent.
bool FindText(HMODULE module, int id, const WCHAR** chars, size_t* count) {
  if (id < 0 || id > 0xFFFF) return false;
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA((id >> 4) + 1), MAKEINTRESOURCEA(6));
  if (!resource) return false;
  HGLOBAL loaded = LoadResource(module, resource);
  const DWORD size = SizeofResource(module, resource);
  const WCHAR* block = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
  if (!block) return false;
  const size_t words = size / sizeof(WCHAR);
  size_t at = 0;
  for (int index = 0; index < 16; ++index) {
    if (at >= words) return false;
    const size_t length = block[at++];
    if (length > words - at) return false;
    if (index == (id & 15)) {
      if (length == 0) return false;
      *chars = block + at;
      *count = length;
      return true;
    }
    at += length;
  }
  return false;
}

BOOL CALLBACK NoteStringTable(HMODULE, LPCSTR, LPSTR, LONG_PTR found) {
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

}  // namespace

void SetLanguageModulePath(const char* path) {
  kit::ReleaseLanguageModule();
  g_languagePath[0] = '\0';
  if (path) CopyWhole(g_languagePath, sizeof g_languagePath, path);
}

}  // namespace rskit

namespace kit {

HMODULE LanguageModule() {
  using namespace rskit;
  if (!g_language && !g_triedLoading) {
    // Tried once: a missing module is not looked for again on every text.
    g_triedLoading = true;
    char path[MAX_PATH];
    if (g_languagePath[0] != '\0') {
      CopyWhole(path, sizeof path, g_languagePath);
    } else if (std::strlen(KitFolder()) + 12 < sizeof path) {
      std::strcpy(path, KitFolder());
      std::strcat(path, "\\RsLang.dll");
    } else {
      path[0] = '\0';
    }
    if (path[0] != '\0') g_language = LoadLibraryExA(path, nullptr, 0);
  }
  return g_language;
}

void ReleaseLanguageModule() {
  using namespace rskit;
  if (g_language) FreeLibrary(g_language);
  g_language = nullptr;
  g_triedLoading = false;
}

bool Text(int id, char* buf, size_t cap) {
  if (!buf || cap == 0) return false;
  buf[0] = '\0';
  HMODULE module = LanguageModule();
  const WCHAR* chars = nullptr;
  size_t count = 0;
  if (!module || !rskit::FindText(module, id, &chars, &count)) return false;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, chars, static_cast<int>(count), nullptr, 0,
                                        nullptr, nullptr);
  if (bytes <= 0) return false;
  try {
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, chars, static_cast<int>(count), &text[0], bytes, nullptr,
                        nullptr);
    const size_t n = text.size() < cap - 1 ? text.size() : cap - 1;
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return true;
  } catch (...) {
    return false;
  }
}

bool TextTableLoaded() {
  HMODULE module = LanguageModule();
  if (!module) return false;
  bool found = false;
  EnumResourceNamesA(module, MAKEINTRESOURCEA(6), rskit::NoteStringTable,
                     reinterpret_cast<LONG_PTR>(&found));
  return found;
}

}  // namespace kit
