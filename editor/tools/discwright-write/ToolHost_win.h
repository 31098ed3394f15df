#pragma once
// The write job's host for the command line: the kit's settings, folders and free space,
// the file system, and fixed answers instead of message boxes (each question is printed
// with the answer taken).

#include <string>

#include "discwright/profile/WriteJob.h"

class ToolHost final : public writejob::WriteHost {
 public:
  intptr_t setting(int number) override;
  int64_t freeSpace(const char* path) override;
  int testFolder(const char* path) override;
  bool createFolder(const char* path) override;
  int fileState(const char* path) override;
  // Replacing an existing output (only once the new file is complete) and making a missing
  // folder: yes. Writing beyond the free space: no. Notices: printed.
  int ask(int textId, dw::FormatArgs args, unsigned type) override;
  int fileInUse(const char* path, char* echo, size_t cap) override;  // no editor: never
  bool pickOtherFile(const char* path, char* out, size_t cap) override;  // nobody to pick
  bool removeFile(const char* path) override;
};

// Text `id` of the language module formatted with args ("text <id>" when it is missing).
std::string ToolText(int id, dw::FormatArgs args);
