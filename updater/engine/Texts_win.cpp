/*
 * Looks up texts by numeric id in one process-wide table that fills as it is used. The first
 * lookup reads the configured language file into the table. An id still absent after that is
 * loaded from the executable's string table and stored beside the overrides, so an override wins
 * simply by being there first.
 */
#include "updater/engine/Texts_win.h"

#include <windows.h>

#include <vector>

#include "updater/engine/LanguageFile.h"
#include "updater/engine/Places_win.h"
#include "updater/framework/Handle.h"

namespace patchling {

namespace {

struct TextCache {
  bool overridesLoaded = false;
  TextTable table;
};

TextCache& Cache() {
  static TextCache cache;
  return cache;
}

std::string Utf16ToSystemCodePage(const char16_t* text, size_t length) {
  if (length == 0) return std::string();
  const int wideLength = static_cast<int>(length);
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text);
  const int needed = WideCharToMultiByte(CP_ACP, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  // The length was passed explicitly, so needed counts no terminating zero and the string gets
  // exactly the converted bytes.
  std::string result(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, wideLength, &result[0], needed, nullptr, nullptr);
  return result;
}

bool ReadWholeFile(const char* path, std::vector<unsigned char>& contents) {
  UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  LARGE_INTEGER size;
  // A language file is a few kilobytes; anything past 16 MiB is not one.
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > (16 << 20)) return false;
  contents.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  // An empty file skips the read and leaves the count at 0, which still succeeds with empty
  // contents.
  if (!contents.empty() &&
      !ReadFile(file.Get(), contents.data(), static_cast<DWORD>(contents.size()), &read, nullptr)) {
    return false;
  }
  contents.resize(read);
  return true;
}

void LoadOverrides(TextTable& table) {
  const char* configFolder = GetConfigFolder();
  if (configFolder[0] == '\0') return;
  char options[kPathSize];
  if (!CopyText(options, sizeof options, configFolder) ||
      !AppendText(options, sizeof options, "EditorOption.cfg") || !FileExists(options)) {
    return;
  }
  // A value of German, for example, leads to Language\German.ini under the program folder; a
  // missing key leaves this empty and the table without overrides.
  char language[128] = {};
  GetPrivateProfileStringA("General", "Language", "", language, sizeof language, options);
  if (language[0] == '\0') return;

  char languageFile[kPathSize];
  if (!JoinPath(ProgramFolder(), "Language\\", languageFile, sizeof languageFile) ||
      !AppendText(languageFile, sizeof languageFile, language) ||
      !AppendText(languageFile, sizeof languageFile, ".ini")) {
    return;
  }
  std::vector<unsigned char> contents;
  if (!ReadWholeFile(languageFile, contents)) return;
  ReadLanguageOverrides(contents.data(), contents.size(), Utf16ToSystemCodePage, table);
}

}  // namespace

const char* LoadText(int id) {
  TextCache& cache = Cache();
  if (!cache.overridesLoaded) {
    // Set before loading, so a missing or unreadable language file is not tried again on each
    // lookup.
    cache.overridesLoaded = true;
    LoadOverrides(cache.table);
  }
  auto found = cache.table.find(id);
  if (found == cache.table.end()) {
    char buffer[512];
    const int length = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), buffer,
                                   sizeof buffer);
    // An unknown id is stored as an empty string, so later lookups skip the resource call; longer
    // texts are cut to 511 bytes.
    found = cache.table.emplace(id, std::string(buffer, length > 0 ? length : 0)).first;
  }
  // std::map never moves its elements, so the text stays where it is.
  return found->second.c_str();
}

// Replacing the cache destroys its strings, so pointers obtained from LoadText earlier must not be
// used afterwards.
void ResetTextsForTesting() { Cache() = TextCache{}; }

}  // namespace patchling
