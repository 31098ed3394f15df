#pragma once
// The lexical form of a path, by which nested projects are told apart. Inline: the media
// library's project reader and DiscWright's walks enter one chain of projects, so both
// must spell a path alike, and no call crosses from one module into the other for it.

#include <string>
#include <vector>

namespace media {

namespace path_text {

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }
inline bool HasDrive(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'));
}
inline bool IsAbsolute(const std::string& p) { return (!p.empty() && IsSeparator(p[0])) || HasDrive(p); }

}  // namespace path_text

// The lexical form of a path for comparisons: separators unified, "." and ".." resolved,
// repeated separators collapsed; a relative path is taken from `baseFolder`. Windows-style
// paths (a drive letter or a backslash) fold to lower case, as their file system does.
inline std::string LexicalPath(const std::string& path, const std::string& baseFolder) {
  std::string full = path;
  if (!path_text::IsAbsolute(full) && !baseFolder.empty()) full = baseFolder + "/" + full;
  const bool windows = path_text::HasDrive(full) || full.find('\\') != std::string::npos;
  const char separator = windows ? '\\' : '/';
  std::string prefix;
  size_t i = 0;
  if (path_text::HasDrive(full)) {
    prefix = full.substr(0, 2);
    i = 2;
  }
  const bool rooted = i < full.size() && path_text::IsSeparator(full[i]);
  std::vector<std::string> parts;
  while (i < full.size()) {
    while (i < full.size() && path_text::IsSeparator(full[i])) ++i;
    size_t j = i;
    while (j < full.size() && !path_text::IsSeparator(full[j])) ++j;
    std::string part = full.substr(i, j - i);
    i = j;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out = prefix;
  if (rooted) out += separator;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += separator;
    out += parts[k];
  }
  if (windows) {
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

}  // namespace media
