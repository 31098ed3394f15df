// A scratch folder for tests that run on any system (std::filesystem), removed with
// everything in it at the end. Windows tests that need ANSI paths use
// ScratchFolder (ScratchFolder_win.h).
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
public:
  // A new, empty folder under the system's temporary folder; Path() is empty when
  // none could be made.
  explicit TempFolder(const std::string& prefix = "reelsmith-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

private:
  std::filesystem::path path_;
};

// Whole-file helpers; WriteBytes creates missing parent folders.
bool WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);

}  // namespace testsupport
