/*
 * Reads and writes small text files made of [section] headers and "key: value" lines, holding the
 * whole text in memory. An object is in one mode at a time: reading moves a cursor within the
 * current section, and writing appends to a buffer that reaches the disk only in Close. Every open
 * function calls Close first, which also commits a write still pending. A writer must therefore
 * call Close and check its result, since the destructor discards unfinished output.
 */
#include "discwright/controls/KeyedTextFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "discwright/controls/SettingsFile.h"

namespace {

bool HasLineBreak(const char* s) { return std::strpbrk(s, "\r\n") != nullptr; }

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

KeyedTextFile::~KeyedTextFile() {
  if (mode_ == Mode::Write) abandonWrite();
}

bool KeyedTextFile::OpenForRead(const char* path) {
  Close();
  std::string text;
  if (!ReadSmallFile(path, kMaxFileSize, &text)) return false;
  return OpenText(text.data(), text.size());
}

// `data` must not point into this object's own text, which Close clears before the copy. Until
// FindSection succeeds, the whole text counts as the current section.
bool KeyedTextFile::OpenText(const char* data, size_t size) {
  Close();
  if (!data || size == 0 || size > kMaxFileSize) return false;
  text_.assign(data, size);
  mode_ = Mode::Read;
  cursor_ = sectionStart_ = 0;
  sectionEnd_ = text_.size();
  return true;
}

// Position of the line break (CR or LF) ending the line that holds from, or limit.
size_t KeyedTextFile::lineEnd(size_t from, size_t limit) const {
  while (from < limit && text_[from] != '\r' && text_[from] != '\n') ++from;
  return from;
}

// Start of the line after the one that holds from (past CR, LF or CR LF), or limit.
size_t KeyedTextFile::nextLine(size_t from, size_t limit) const {
  size_t at = lineEnd(from, limit);
  if (at < limit && text_[at] == '\r') ++at;
  if (at < limit && text_[at] == '\n') ++at;
  return at;
}

bool KeyedTextFile::FindSection(const char* name) {
  if (mode_ != Mode::Read || !name || HasLineBreak(name)) return false;
  std::string header = std::string("[") + name + "]";
  size_t size = text_.size();
  // Line starts from the current section on, then from the top.
  size_t starts[2] = {sectionStart_, 0};
  // The search starts at the current section's body, so asking for the same name again moves on to
  // the next section with that name before wrapping to the top. On failure the current section
  // stays selected.
  for (size_t from : starts) {
    for (size_t line = from; line < size; line = nextLine(line, size)) {
      if (text_.compare(line, header.size(), header) != 0) continue;
      size_t body = nextLine(line, size);
      size_t end = body;
      while (end < size && text_[end] != '[') end = nextLine(end, size);
      sectionStart_ = cursor_ = body;
      sectionEnd_ = end;
      return true;
    }
  }
  return false;
}

bool KeyedTextFile::findKeyLine(const char* key, size_t from, size_t to, size_t* valueStart,
                                size_t* valueEnd, size_t* next) const {
  size_t keyLength = std::strlen(key);
  for (size_t line = from; line < to; line = nextLine(line, to)) {
    size_t at = line;
    while (at < to && Blank(text_[at])) ++at;
    // The colon must directly follow the key and lie before `to`. In "\tSize: 12" the key Size
    // gives "12"; blanks after the value are kept.
    if (at + keyLength >= to || text_.compare(at, keyLength, key) != 0 ||
        text_[at + keyLength] != ':')
      continue;
    size_t value = at + keyLength + 1;
    size_t end = lineEnd(value, to);
    while (value < end && Blank(text_[value])) ++value;
    *valueStart = value;
    *valueEnd = end;
    *next = nextLine(end, to);
    return true;
  }
  return false;
}

bool KeyedTextFile::FindValue(const char* key, std::string* out) {
  if (mode_ != Mode::Read || !key || !*key || !out) return false;
  size_t start, end, next;
  // From the cursor to the section end, then wrapping to the section start. The cursor
  // always sits at a line start.
  if (!findKeyLine(key, cursor_, sectionEnd_, &start, &end, &next) &&
      !findKeyLine(key, sectionStart_, sectionEnd_, &start, &end, &next))
    return false;
  // Moving past the match makes reads in file order cheap, and lets repeated calls step through
  // lines with the same key.
  cursor_ = next;
  out->assign(text_, start, end - start);
  return true;
}

bool KeyedTextFile::FindValue(const char* key, char* out, size_t cap) {
  if (!out || cap == 0) return false;
  std::string value;
  size_t cursor = cursor_;
  if (!FindValue(key, &value)) return false;
  if (value.size() >= cap) {
    // `cap` includes the terminator, so 8 characters need 9. Putting the cursor back lets a retry
    // with a larger buffer find the same line.
    cursor_ = cursor;
    return false;
  }
  std::memcpy(out, value.c_str(), value.size() + 1);
  return true;
}

bool KeyedTextFile::FindInt(const char* key, int64_t lo, int64_t hi, int64_t* out) {
  std::string value;
  if (!out || !FindValue(key, &value)) return false;
  const char* s = value.c_str();
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(s, &end, 10);
  // Rejects a value without digits or beyond 64 bits; below, "12 " passes and "12x" does not. The
  // cursor has already moved past the line even when the number is refused.
  if (end == s || errno == ERANGE) return false;
  while (Blank(*end)) ++end;
  if (*end || n < lo || n > hi) return false;
  *out = n;
  return true;
}

bool KeyedTextFile::OpenForWrite(const char* path) {
  Close();
  if (!path || !*path) return false;
  path_ = path;
  // Opening the temporary file now reports an unwritable place before any text is built.
  tmp_ = std::fopen((path_ + ".tmp").c_str(), "wb");
  if (!tmp_) {
    path_.clear();
    return false;
  }
  text_.clear();
  text_.reserve(2048);
  mode_ = Mode::Write;
  return true;
}

// With no path to write to, Close discards the text and returns false, so the text must be taken
// before that.
bool KeyedTextFile::OpenForText() {
  Close();
  text_.clear();
  text_.reserve(2048);
  mode_ = Mode::Write;
  return true;
}

bool KeyedTextFile::WriteSection(const char* name) {
  if (mode_ != Mode::Write || !name || HasLineBreak(name)) return false;
  text_ += '[';
  text_ += name;
  text_ += "]\r\n";
  return true;
}

bool KeyedTextFile::WriteValue(const char* key, const char* value) {
  // A line break would split the entry in two, and a key "a:b" would also answer a search for "a".
  if (mode_ != Mode::Write || !key || !*key || !value || HasLineBreak(key) ||
      HasLineBreak(value) || std::strchr(key, ':'))
    return false;
  // The tab keeps a key that begins with '[' from being read as a section header.
  text_ += '\t';
  text_ += key;
  text_ += ": ";
  text_ += value;
  text_ += "\r\n";
  return true;
}

bool KeyedTextFile::WriteInt(const char* key, int64_t value) {
  return WriteValue(key, std::to_string(value).c_str());
}

void KeyedTextFile::abandonWrite() {
  // Closed before removal, because Windows does not normally delete a file that is still open this
  // way.
  if (tmp_) std::fclose(tmp_);
  tmp_ = nullptr;
  if (!path_.empty()) std::remove((path_ + ".tmp").c_str());
}

bool KeyedTextFile::Close() {
  if (mode_ == Mode::Closed) return false;
  bool ok = true;
  if (mode_ == Mode::Write) {
    // The temporary file was created by OpenForWrite; write it, then move it over.
    // A text built by OpenForText has no file.
    if (tmp_) std::fclose(tmp_);
    tmp_ = nullptr;
    ok = !path_.empty() && WriteFileAtomically(path_.c_str(), text_.data(), text_.size());
  }
  // The state is reset even when writing failed, so the text is gone and a second Close returns
  // false.
  mode_ = Mode::Closed;
  text_.clear();
  path_.clear();
  cursor_ = sectionStart_ = sectionEnd_ = 0;
  return ok;
}
