/*
 * Writes and reads the text of a stage record, one line per file under a fixed header. Both
 * directions put each record through the same field checks and the same case-blind duplicate
 * check. One bad record fails the whole call: the writer returns an empty text, the reader false.
 */
#include "updater/installer/StageRecord.h"

#include <cstring>
#include <set>

#include "updater/engine/SafePath.h"

namespace patchling {

namespace {

const char kHeader[] = "Patchling stage 1\r\n";

bool IsHexText(const std::string& text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsUsable(const StagedFileRecord& file) {
  // The path check takes a C string and so sees the name only up to its first NUL; the search
  // covers the rest.
  return file.size >= 0 && IsHexText(file.md5, 32) && (file.sha256.empty() || IsHexText(file.sha256, 64)) &&
         IsSafeRelativePath(file.name.c_str(), "\\") && file.name.find('\0') == std::string::npos;
}

}  // namespace

std::string FormatStageRecord(const std::vector<StagedFileRecord>& files) {
  std::string text = kHeader;
  std::set<std::string> names;
  for (const StagedFileRecord& file : files) {
    if (!IsUsable(file) || !names.insert(Lower(file.name)).second) return std::string();
    text += std::to_string(file.size) + " " + file.md5 + " " + (file.sha256.empty() ? "-" : file.sha256) +
            " " + file.name + "\r\n";
  }
  return text;
}

bool ParseStageRecord(const char* text, size_t length, std::vector<StagedFileRecord>& files) {
  files.clear();
  if (length == 0) return true;
  if (text == nullptr) return false;
  const std::string all(text, length);
  const size_t headerLength = sizeof kHeader - 1;
  if (all.compare(0, headerLength, kHeader) != 0) return false;
  std::set<std::string> names;
  size_t at = headerLength;
  while (at < all.size()) {
    const size_t end = all.find("\r\n", at);
    if (end == std::string::npos) return false;
    const std::string line = all.substr(at, end - at);
    at = end + 2;
    const size_t first = line.find(' ');
    // A missing space carries npos on to third, so one test catches every short line.
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    const size_t third = second == std::string::npos ? second : line.find(' ', second + 1);
    // At most 12 digits keep the size below 10^12, so the sum below cannot overflow int64_t.
    if (third == std::string::npos || first == 0 || first > 12) return false;
    StagedFileRecord file;
    for (size_t i = 0; i < first; ++i) {
      if (line[i] < '0' || line[i] > '9') return false;
      file.size = file.size * 10 + (line[i] - '0');
    }
    file.md5 = line.substr(first + 1, second - first - 1);
    file.sha256 = line.substr(second + 1, third - second - 1);
    if (file.sha256 == "-") file.sha256.clear();
    // Everything after the third space is the name, inner spaces included: a line ending in " - a
    // b.txt" gives no SHA-256 and "a b.txt".
    file.name = line.substr(third + 1);
    // On failure, files still holds the records read before the bad line.
    if (!IsUsable(file) || !names.insert(Lower(file.name)).second) return false;
    files.push_back(file);
  }
  return true;
}

}  // namespace patchling
