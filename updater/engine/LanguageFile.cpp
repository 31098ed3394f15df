/*
 * Collects replacement texts from a language file into a table keyed by number.
 * ReadLanguageOverrides tells the encoding from the first two bytes, finds the section header and
 * passes the rest as single-byte text to ParseLanguageSection. That cuts the text at CRLF pairs
 * and gives each line to ParseLine, until a line starting with a bracket opens the next section.
 */
#include "updater/engine/LanguageFile.h"

#include <cstring>
#include <vector>

namespace patchling {

namespace {

constexpr char kSectionHeader[] = "[patchling.exe]\r\n";
constexpr size_t kSectionHeaderLength = sizeof kSectionHeader - 1;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Replaces every backslash-n pair by a line feed.
std::string UnescapeLineFeeds(const char* text, size_t length) {
  std::string result;
  result.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    // A backslash before another character, or at the very end, stays as it is. Two backslashes
    // and an n therefore give one backslash and a line feed.
    if (text[i] == '\\' && i + 1 < length && text[i + 1] == 'n') {
      result += '\n';
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Returns false when the line ends the section.
bool ParseLine(const char* line, size_t length, TextTable& table) {
  size_t i = 0;
  while (i < length && IsBlank(line[i])) ++i;
  if (i < length && line[i] == '[') return false;

  long id = 0;
  while (i < length && line[i] >= '0' && line[i] <= '9') {
    // Further digits are skipped once the id reaches 100000000, so it stays at or below 999999999
    // and cannot overflow a 32-bit long.
    if (id < 100000000) id = id * 10 + (line[i] - '0');
    ++i;
  }
  // A line without a leading number, or with the number 0, is passed over; the section goes on.
  if (id == 0) return true;

  // What stands between the number and the first equals sign is ignored, so "12 x=Open" sets text
  // 12. Blanks after the sign belong to the text.
  const void* equals = std::memchr(line, '=', length);
  if (!equals) return true;
  const char* text = static_cast<const char*>(equals) + 1;
  const size_t textLength = length - static_cast<size_t>(text - line);
  table.emplace(static_cast<int>(id), UnescapeLineFeeds(text, textLength));
  return true;
}

}  // namespace

std::string Utf16ToLatin1(const char16_t* text, size_t length) {
  std::string result;
  result.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    result += text[i] < 256 ? static_cast<char>(text[i]) : '?';
  }
  return result;
}

void ParseLanguageSection(const char* sectionText, size_t length, TextTable& table) {
  // The text ends at its first zero, as the whole file does once read.
  const void* zero = std::memchr(sectionText, '\0', length);
  if (zero) length = static_cast<size_t>(static_cast<const char*>(zero) - sectionText);

  size_t start = 0;
  // Running up to and including length lets an empty text, or one ending in CRLF, finish with an
  // empty last line, which ParseLine ignores. A lone CR or LF does not end a line.
  while (start <= length) {
    size_t end = start;
    while (end + 1 < length && !(sectionText[end] == '\r' && sectionText[end + 1] == '\n')) ++end;
    const bool lastLine = end + 1 >= length;
    if (lastLine) end = length;
    if (!ParseLine(sectionText + start, end - start, table)) return;
    if (lastLine) return;
    start = end + 2;
  }
}

void ReadLanguageOverrides(const unsigned char* file, size_t size, Utf16ToAnsi convert,
                           TextTable& table) {
  if (size >= 2 && file[0] == 0xFF && file[1] == 0xFE) {
    std::vector<char16_t> text;
    text.reserve(size / 2);
    // Starts behind the FF FE mark; the bound drops an odd last byte.
    for (size_t i = 2; i + 1 < size; i += 2) {
      const char16_t c = static_cast<char16_t>(file[i] | (file[i + 1] << 8));
      if (c == 0) break;
      text.push_back(c);
    }
    const size_t headerLength = kSectionHeaderLength;
    // The header must match exactly, including its case and its CRLF. The first match is used, and
    // later sections of the same name are not read.
    for (size_t i = 0; i + headerLength <= text.size(); ++i) {
      bool match = true;
      for (size_t k = 0; k < headerLength && match; ++k) {
        match = text[i + k] == static_cast<char16_t>(kSectionHeader[k]);
      }
      if (match) {
        const size_t start = i + headerLength;
        const std::string ansi = convert(text.data() + start, text.size() - start);
        ParseLanguageSection(ansi.c_str(), ansi.size(), table);
        return;
      }
    }
    return;
  }

  // ANSI: the file is read up to its first zero byte.
  const void* zero = std::memchr(file, 0, size);
  const size_t length = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - file)
                             : size;
  const std::string text(reinterpret_cast<const char*>(file), length);
  const size_t header = text.find(kSectionHeader);
  if (header == std::string::npos) return;
  const size_t start = header + kSectionHeaderLength;
  ParseLanguageSection(text.c_str() + start, text.size() - start, table);
}

}  // namespace patchling
