/*
 * Carries out the write job's requests against the kit, the Win32 file calls and the sheet window.
 * Settings, folder tests and folder creation pass straight to the kit, while free space, questions
 * and the file picker first look for an installed function. A question runs through QuestionText,
 * then the answerer or message box, and ends in the asked_ record. Owner supplies the window for
 * the boxes and the in-use query, so SetPage has to come before them.
 */
#include "discwright/pages/PageWriteHost_win.h"

#include <commdlg.h>

#include <cstring>

#include "discwright/host/LanguageIds.h"
#include "discwright/host/UiKit.h"
#include "discwright/pages/OutputPagePlan.h"
#include "discwright/profile/OutputChecks.h"

namespace dw {

namespace {

// cap counts the terminator, so a cap of 20 yields at most 19 characters; the resize then cuts the
// string at its first zero.
std::string KitText(int id, size_t cap) {
  std::string buffer(cap, '\0');
  kit::Text(id, &buffer[0], cap);
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

}  // namespace

std::string PageWriteHost::QuestionText(int textId, dw::FormatArgs args) {
  if (textId == text::kStopTitle) {
    std::string path;
    // The last text argument wins as the path; with none, the middle line stays empty.
    for (const FormatArg& a : args) {
      if (a.kind() == FormatArg::Kind::Text) path = a.text();
    }
    return KitText(text::kStopTitle, 20) + "\n" + path + "\n" + KitText(text::kStopQuestion, 64);
  }
  return dw::FormatText(KitText(textId, 2048).c_str(), args);
}

HWND PageWriteHost::Owner() const {
  HWND sheet = page_ ? GetParent(page_) : nullptr;
  return sheet ? sheet : page_;
}

intptr_t PageWriteHost::setting(int number) { return kit::Setting(number); }

int64_t PageWriteHost::freeSpace(const char* path) { return freeSpace_ ? freeSpace_(path) : kit::FreeSpace(path); }

int PageWriteHost::testFolder(const char* path) { return kit::TestFolder(path); }

bool PageWriteHost::createFolder(const char* path) { return kit::CreateFolder(path); }

// Gives 1 for a writable file and 2 for a read-only one; 0 covers a failed lookup, a folder and a
// file whose archive bit is clear.
int PageWriteHost::fileState(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !(attributes & FILE_ATTRIBUTE_ARCHIVE)) {
    return 0;
  }
  return (attributes & FILE_ATTRIBUTE_READONLY) ? 2 : 1;
}

int PageWriteHost::ask(int textId, dw::FormatArgs args, unsigned type) {
  const std::string shown = QuestionText(textId, args);
  const int answer = answerer_ ? answerer_(textId, shown, type)
                               : kit::SkinMessageBox(Owner(), shown.c_str(), type);
  asked_.push_back({textId, shown, type, answer});
  return answer;
}

int PageWriteHost::fileInUse(const char* path, char* echo, size_t cap) {
  // The buffer goes both ways: it carries the path to the sheet, and whatever it holds after the
  // send becomes the echo. Without a sheet the result is 0 and the echo is the path as copied
  // here.
  char buffer[260] = {};
  if (path) {
    const size_t n = std::strlen(path);
    if (n < sizeof buffer) std::memcpy(buffer, path, n + 1);
  }
  HWND sheet = Owner();
  LRESULT answer = 0;
  if (sheet) {
    answer = SendMessageA(sheet, outputpage::kSheetMessage, outputpage::kFileInUseQuery,
                          reinterpret_cast<LPARAM>(buffer));
  }
  // Bounds the strlen below, whatever the message left in the buffer.
  buffer[sizeof buffer - 1] = 0;
  if (echo && cap) {
    const size_t n = std::strlen(buffer);
    // Truncates to fit: 12 characters with a cap of 10 give 9 and the terminator.
    const size_t take = n < cap ? n : cap - 1;
    std::memcpy(echo, buffer, take);
    echo[take] = 0;
  }
  return static_cast<int>(answer);
}

bool PageWriteHost::pickOtherFile(const char* path, char* out, size_t cap) {
  if (!out || cap < 2) return false;
  if (picker_) return picker_(path, out, cap);
  char file[MAX_PATH] = {};
  char folder[MAX_PATH] = {};
  writejob::FolderOfPath(path, folder, sizeof folder);
  const char* name = path ? std::strrchr(path, '\\') : nullptr;
  if (name && std::strlen(name + 1) < sizeof file) std::strcpy(file, name + 1);
  // The filter: the path's own extension, then every file.
  std::string ext = ".mpg";
  // A dot counts only after the last backslash: C:\a.b\movie keeps .mpg, while C:\a.b\movie.vob
  // gives .vob.
  if (const char* dot = path ? std::strrchr(path, '.') : nullptr) {
    if (!name || dot > name) ext = dot;
  }
  // Pairs of label and pattern, each ended by a zero; the string's own terminator adds the second
  // zero that closes the list.
  std::string filter = "*" + ext;
  filter.push_back('\0');
  filter += "*" + ext;
  filter.push_back('\0');
  filter += "*.*";
  filter.push_back('\0');
  filter += "*.*";
  filter.push_back('\0');
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = Owner();
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrInitialDir = folder[0] ? folder : nullptr;
  dialog.lpstrDefExt = ext.size() > 1 ? ext.c_str() + 1 : nullptr;
  dialog.Flags = 0x1006;  // OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST
  const intptr_t cookie = kit::ModalBegin(Owner());
  const BOOL picked = GetSaveFileNameA(&dialog);
  // Runs before the result is tested, so a cancelled dialog also ends the modal state.
  kit::ModalEnd(Owner(), cookie);
  if (!picked) return false;
  const size_t n = std::strlen(file);
  if (n >= cap) return false;
  std::memcpy(out, file, n + 1);
  return true;
}

// A file that is already gone counts as removed.
bool PageWriteHost::removeFile(const char* path) {
  return DeleteFileA(path) != 0 || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace dw
