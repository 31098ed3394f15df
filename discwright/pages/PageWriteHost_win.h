// The write job's host on the output page: the editor's kit for settings, folders and free
// space, the kit's skinned message box owned by the sheet, the editor's answer whether it
// has the output file open (asked through the sheet), and the save dialog for another file.
// Questions and the file picker can be answered by a function instead (tests; the answer is
// given as the box would give it, and the question's text is still composed and recorded).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "discwright/profile/WriteJob.h"

namespace dw {

class PageWriteHost final : public writejob::WriteHost {
public:
  // The window whose parent (the sheet) owns the boxes and answers the file-in-use query.
  void SetPage(HWND page) { page_ = page; }

  using Answerer = std::function<int(int textId, const std::string& text, unsigned type)>;
  void SetAnswerer(Answerer answerer) { answerer_ = std::move(answerer); }
  using Picker = std::function<bool(const char* path, char* out, size_t cap)>;
  void SetPicker(Picker picker) { picker_ = std::move(picker); }
  // The free space of a path's drive, in bytes (tests; the kit's answer otherwise).
  using FreeSpaceSource = std::function<int64_t(const char* path)>;
  void SetFreeSpaceSource(FreeSpaceSource source) { freeSpace_ = std::move(source); }

  // The questions and notices asked so far (text id and the text shown).
  struct Asked {
    int textId;
    std::string text;
    unsigned type;
    int answer;
  };
  const std::vector<Asked>& AskedSoFar() const { return asked_; }

  // The text a question shows: the stop question is its title (text 43364, at most 19
  // characters), the output path and text 43346 (at most 63) on three lines; any other is
  // its text formatted with args.
  static std::string QuestionText(int textId, dw::FormatArgs args);

  intptr_t setting(int number) override;
  int64_t freeSpace(const char* path) override;
  int testFolder(const char* path) override;
  bool createFolder(const char* path) override;
  int fileState(const char* path) override;
  int ask(int textId, dw::FormatArgs args, unsigned type) override;
  int fileInUse(const char* path, char* echo, size_t cap) override;
  bool pickOtherFile(const char* path, char* out, size_t cap) override;
  bool removeFile(const char* path) override;

private:
  HWND Owner() const;

  HWND page_ = nullptr;
  Answerer answerer_;
  Picker picker_;
  FreeSpaceSource freeSpace_;
  std::vector<Asked> asked_;
};

}  // namespace dw
