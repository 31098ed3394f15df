// Numbered settings, the alternate look, images by name and the settings folder, read
// from the stand-in's settings file (EditorSettings.ini in the settings folder) on each
// query, so a test can change a value between two calls:
//
//   [Settings]          [Kit]
//   100=6               AlternateLook=1
//   524=1               ImagesByName=1
//                       ExportFolder=C:\Videos
#include <windows.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "discwright/host/UiKit.h"
#include "editor/kit/KitState_win.h"

namespace rskit {
namespace {

struct SettingDefault {
  int number;
  intptr_t value;
};

// The editor's answers when the settings file says nothing.
constexpr SettingDefault kDefaults[] = {
    {100, 0}, {103, 0}, {104, 0}, {252, 0}, {308, 0}, {523, 1},
    {524, 0}, {525, 1}, {527, 1}, {528, 0},
};

// A missing key and an empty value both give false, as the default passed is empty text. A value
// longer than cap - 1 characters is cut short.
bool ReadValue(const char* section, const char* key, char* value, size_t cap) {
  value[0] = '\0';
  GetPrivateProfileStringA(section, key, "", value, static_cast<DWORD>(cap), SettingsFile());
  return value[0] != '\0';
}

bool ReadInteger(const char* section, const char* key, long long& result) {
  char value[64];
  if (!ReadValue(section, key, value, sizeof value)) return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(value, &end, 0);
  // The whole text must be a number that fits: 12px gives false and leaves result alone. Base 0
  // reads 0x10 as 16 and 010 as 8.
  if (errno != 0 || end == value || *end != '\0') return false;
  result = parsed;
  return true;
}

}  // namespace
}  // namespace rskit

namespace kit {

intptr_t Setting(int n) {
  using namespace rskit;
  // Answered before the file is read, so a 50= line there has no effect.
  if (n == 50) return reinterpret_cast<intptr_t>(MainWindow());
  intptr_t value = 0;
  bool known = false;
  for (const SettingDefault& entry : kDefaults) {
    if (entry.number == n) {
      value = entry.value;
      known = true;
    }
  }
  char key[16];
  wsprintfA(key, "%d", n);
  long long fromFile = 0;
  // The file wins over the table. A value that fails to parse counts as absent: 523=abc gives 1,
  // the table's answer, and a number in neither gives 0.
  if (ReadInteger("Settings", key, fromFile)) return static_cast<intptr_t>(fromFile);
  return known ? value : 0;
}

bool AlternateLook() {
  long long value = 0;
  return rskit::ReadInteger("Kit", "AlternateLook", value) && value != 0;
}

bool ImagesByName() {
  long long value = 0;
  return rskit::ReadInteger("Kit", "ImagesByName", value) && value != 0;
}

bool SettingsFilePath(const char* name, char* buf, size_t cap) {
  if (buf && cap > 0) buf[0] = '\0';
  // Only a bare file name passes, so the path stays directly inside the settings folder. A refusal
  // leaves buf empty.
  if (!name || !buf || name[0] == '\0' || std::strcmp(name, ".") == 0 ||
      std::strcmp(name, "..") == 0 || std::strpbrk(name, "\\/:") != nullptr)
    return false;
  const char* folder = rskit::SettingsFolder();
  const size_t folderLength = std::strlen(folder);
  const size_t nameLength = std::strlen(name);
  // Counts folder, backslash and name, and >= keeps a byte for the null: 10 + 1 + 5 = 16 needs cap
  // 17.
  if (folderLength == 0 || folderLength + 1 + nameLength >= cap) return false;
  std::memcpy(buf, folder, folderLength);
  buf[folderLength] = '\\';
  std::memcpy(buf + folderLength + 1, name, nameLength + 1);
  return true;
}

bool FolderPath(int which, char* buf, size_t cap) {
  if (!buf || cap == 0) return false;
  buf[0] = '\0';
  if (which != 5) return false;
  char folder[MAX_PATH];
  // MAX_PATH is the buffer size SHGetFolderPathA requires; the user's Documents folder stands in
  // when ExportFolder is unset.
  if (!rskit::ReadValue("Kit", "ExportFolder", folder, sizeof folder) &&
      FAILED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, folder)))
    return false;
  return rskit::CopyWhole(buf, cap, folder);
}

}  // namespace kit
