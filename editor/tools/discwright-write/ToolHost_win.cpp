// The write job's host for the command line.

#include "ToolHost_win.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "discwright/host/LanguageIds.h"
#include "discwright/host/UiKit.h"

// A text missing from the language module still gives a line naming its number, so a message is
// never lost.
std::string ToolText(int id, dw::FormatArgs args) {
  char format[2048];
  if (!kit::Text(id, format, sizeof format)) {
    std::snprintf(format, sizeof format, "text %d", id);
  }
  return dw::FormatText(format, args);
}

intptr_t ToolHost::setting(int number) { return kit::Setting(number); }

int64_t ToolHost::freeSpace(const char* path) { return kit::FreeSpace(path); }

int ToolHost::testFolder(const char* path) { return kit::TestFolder(path); }

bool ToolHost::createFolder(const char* path) { return kit::CreateFolder(path); }

// Gives 0 for no file, a folder, or a file whose archive attribute is clear, 2 for a read-only
// file and 1 for other files.
int ToolHost::fileState(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !(attributes & FILE_ATTRIBUTE_ARCHIVE)) {
    return 0;
  }
  return (attributes & FILE_ATTRIBUTE_READONLY) ? 2 : 1;
}

// The two known questions get yes whatever the box type. For the rest, the low four bits of type
// tell a notice, answered OK, from a question, answered no, so a new question is declined until it
// gets a case here.
int ToolHost::ask(int textId, dw::FormatArgs args, unsigned type) {
  int answer;
  const char* shown;
  switch (textId) {
    case text::kOverwrite:
    case text::kMakeFolder:
      answer = writejob::kAnswerYes;
      shown = " (yes)";
      break;
    default:
      answer = (type & 15) == writejob::kBoxInfo ? writejob::kAnswerOk : writejob::kAnswerNo;
      shown = (type & 15) == writejob::kBoxInfo ? "" : " (no)";
      break;
  }
  std::fprintf(stderr, "discwright-write: %s%s\n", ToolText(textId, args).c_str(), shown);
  return answer;
}

// The path is echoed back unchanged, cut to cap if it is longer.
int ToolHost::fileInUse(const char* path, char* echo, size_t cap) {
  std::snprintf(echo, cap, "%s", path);
  return 0;
}

bool ToolHost::pickOtherFile(const char*, char*, size_t) { return false; }

// What counts is that the file is gone, so deleting one that was not there also succeeds.
bool ToolHost::removeFile(const char* path) {
  return DeleteFileA(path) != 0 || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
}
