/*
 * Turns the text of the notes into a description, the lines before "[Files]", and lists of
 * comments per path from the "path: comment" lines after it. Splitting removes the line ends
 * first, so LF and CRLF texts parse alike. The first bad line ends the parse with its number in
 * the error.
 */
#include "tools/publisher/ReleaseNotes.h"

#include <cstring>

namespace patchling {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && IsBlank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

// A line end at the end of the text adds no empty line, but empty lines in between are kept, which
// keeps the line numbers right.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool ParseReleaseNotes(const std::string& text, ReleaseNotes& notes, std::string& error) {
  notes = ReleaseNotes();
  if (text.find('\0') != std::string::npos) {
    error = "the notes hold a zero byte";
    return false;
  }

  const std::vector<std::string> lines = SplitLines(text);
  size_t index = 0;
  std::vector<std::string> description;
  for (; index < lines.size() && lines[index] != "[Files]"; ++index) {
    description.push_back(lines[index]);
  }
  while (!description.empty() && Trim(description.back()).empty()) description.pop_back();
  for (size_t i = 0; i < description.size(); ++i) {
    if (i > 0) notes.description += "\r\n";
    notes.description += description[i];
  }

  // Steps over the "[Files]" line. Without one, index is already at lines.size() and the loop does
  // not run, so the notes are all description.
  for (++index; index < lines.size(); ++index) {
    const int lineNumber = static_cast<int>(index + 1);
    const std::string line = Trim(lines[index]);
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    // Windows file names never hold ":", so the first one ends the path.
    if (colon == std::string::npos) {
      error = "line " + std::to_string(lineNumber) + ": expected \"path: comment\"";
      return false;
    }
    const std::string path = Trim(line.substr(0, colon));
    const std::string comment = Trim(line.substr(colon + 1));
    if (path.empty() || comment.empty()) {
      error = "line " + std::to_string(lineNumber) + ": " +
              (path.empty() ? "no path before \":\"" : "no comment after \"" + path + ":\"");
      return false;
    }
    notes.comments[path].push_back(comment);
    // emplace keeps the first line number when a path comes again, while its comment list grows
    // with each line.
    notes.lineOfPath.emplace(path, lineNumber);
  }
  return true;
}

}  // namespace patchling
