/*
 * Makes uniquely named folders for tests, removes them again, and reads and writes whole files in
 * binary mode. The folder calls report through error codes rather than exceptions, so a failed
 * constructor shows as an empty Path() and the destructor then removes nothing.
 */
#include "testing/support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
  static std::atomic<unsigned> counter{0};
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return;
  // The clock keeps parallel test processes apart, the counter folders of one process.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        base / (prefix + "-" + std::to_string(stamp) + "-" + std::to_string(++counter));
    // create_directory gives false without an error when the folder exists already; the loop then
    // tries the next counter value instead of sharing that folder.
    if (fs::create_directory(candidate, error) && !error) {
      path_ = candidate;
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code error;
  if (!path_.empty()) fs::remove_all(path_, error);
}

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::error_code error;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testsupport
