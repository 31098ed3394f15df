#pragma once
// Small settings files made of "[section]" headers and key lines:
//
//   [Section] CR LF
//   TAB key ":" SPACE value CR LF
//
// Reading keeps the whole text untouched and narrows the search to one section; values
// come back as copies. Writing builds the text in memory and replaces the file in one
// atomic step on Close(). CR, LF and CR LF line ends are read; CR LF is written.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class KeyedTextFile {
 public:
  static constexpr size_t kMaxFileSize = 16u << 20;  // larger files count as absent

  KeyedTextFile() = default;
  ~KeyedTextFile();  // a write not committed by Close() is abandoned
  KeyedTextFile(const KeyedTextFile&) = delete;
  KeyedTextFile& operator=(const KeyedTextFile&) = delete;

  // Reading. False (record closed) for a missing, empty or oversized file.
  bool OpenForRead(const char* path);
  // Reads text already in memory (the same rules; the text is copied).
  bool OpenText(const char* data, size_t size);

  // Narrows key searches to the section "[name]" (a header at a line start), searching
  // from the current section on and then from the top. False, and nothing changes, when
  // there is no such section.
  bool FindSection(const char* name);
  // Copies the value of key into out (capacity cap): the rest of the first line in the
  // section, after the cursor and wrapping to the section start, that starts (after blanks)
  // with key followed by ':'. Leading blanks of the value are dropped, trailing ones kept.
  // False, out untouched, when the key is absent or the value does not fit.
  bool FindValue(const char* key, char* out, size_t cap);
  bool FindValue(const char* key, std::string* out);
  // A decimal integer value within [lo, hi]; false (out untouched) otherwise.
  bool FindInt(const char* key, int64_t lo, int64_t hi, int64_t* out);

  // Writing. Creates "<path>.tmp" at once, so a folder that cannot be written is known
  // here; the file itself is replaced only by Close().
  bool OpenForWrite(const char* path);
  // Builds the text in memory only (read it with text() before Close, which then writes
  // nothing and answers false).
  bool OpenForText();
  // False when closed, in read mode, or an argument is null or holds CR or LF
  // (a key also may not hold ':').
  bool WriteSection(const char* name);
  bool WriteValue(const char* key, const char* value);
  bool WriteInt(const char* key, int64_t value);

  // Write mode: replaces the file with the text built (true when it was replaced). Any
  // mode: closes and clears the record. Closing a closed record does nothing (false).
  bool Close();

  bool isOpen() const { return mode_ != Mode::Closed; }
  // The text built so far (write mode).
  const std::string& text() const { return text_; }

 private:
  enum class Mode { Closed, Read, Write };

  size_t lineEnd(size_t from, size_t limit) const;
  size_t nextLine(size_t from, size_t limit) const;
  bool findKeyLine(const char* key, size_t from, size_t to, size_t* valueStart,
                   size_t* valueEnd, size_t* next) const;
  void abandonWrite();

  Mode mode_ = Mode::Closed;
  std::string text_;
  std::string path_;
  std::FILE* tmp_ = nullptr;
  size_t cursor_ = 0;
  size_t sectionStart_ = 0;
  size_t sectionEnd_ = 0;
};
