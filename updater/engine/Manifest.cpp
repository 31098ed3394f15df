/*
 * Reads the update manifest, judges the names and sizes in it, and writes manifests that read back
 * unchanged. SplitManifest cuts the body into description, gap and sections, which point into the
 * caller's buffer, so that buffer must outlive the layout. ReadManifestItem turns one section into
 * an item without judging whether its path is safe or its size usable; callers ask the IsAccepted
 * functions for that. WriteManifest checks its own output with both reading functions.
 */
#include "updater/engine/Manifest.h"

#include "updater/engine/SafePath.h"

#include <cstdio>
#include <cstring>

#include "updater/engine/VersionProbe.h"

namespace patchling {

namespace {

const char kSectionHeader[] = "[Item]\r\n";
const size_t kSectionHeaderLength = sizeof(kSectionHeader) - 1;
const char kLineEnd[] = "\r\n";

// The server's body is a C string for every reader of it: a zero byte ends it.
size_t TextLength(const char* text, size_t length) {
  const void* zero = std::memchr(text, 0, length);
  return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : length;
}

// First occurrence of `needle` in [from, end), or null.
const char* Find(const char* from, const char* end, const char* needle) {
  const size_t needleLength = std::strlen(needle);
  if (needleLength == 0) return from;
  while (from < end && static_cast<size_t>(end - from) >= needleLength) {
    // Counts the positions where the whole needle still fits, so the comparison below never reads
    // past the end. With 10 bytes left and a needle of 4 there are 7.
    const size_t room = static_cast<size_t>(end - from) - needleLength + 1;
    const char* hit = static_cast<const char*>(std::memchr(from, needle[0], room));
    if (!hit) return nullptr;
    if (std::memcmp(hit, needle, needleLength) == 0) return hit;
    from = hit + 1;
  }
  return nullptr;
}

const char* LineEnd(const char* from, const char* end) {
  const char* lineEnd = Find(from, end, kLineEnd);
  return lineEnd ? lineEnd : end;
}

// The value after the first occurrence of `key`: [*valueEnd is its end].
const char* FindValue(const char* section, const char* end, const char* key,
                      const char** valueEnd) {
  // The key may stand anywhere in the section, not just at the start of a line. When it is
  // missing, *valueEnd is left untouched.
  const char* at = Find(section, end, key);
  if (!at) return nullptr;
  const char* value = at + std::strlen(key);
  *valueEnd = LineEnd(value, end);
  return value;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexText(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (!IsDigit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F')) return false;
  }
  return true;
}

// atoi over [p, end), clamped to the 32-bit range instead of overflowing.
int32_t ReadDecimal(const char* p, const char* end) {
  while (p < end && IsBlank(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // The limit is 2147483648, one more than INT32_MAX, so that INT32_MIN can be reached too.
  // Clamping after each digit keeps the 64-bit value from overflowing, however many digits follow:
  // "9999999999" gives INT32_MAX, with a minus sign INT32_MIN.
  const int64_t limit = static_cast<int64_t>(INT32_MAX) + 1;
  int64_t value = 0;
  for (; p < end && IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > limit) value = limit;
  }
  if (negative) return static_cast<int32_t>(-value);  // -limit is INT32_MIN
  return static_cast<int32_t>(value < limit ? value : INT32_MAX);
}

int64_t ReadVersion(const char* value, const char* end) {
  int32_t parts[4] = {0, 0, 0, 0};
  const char* cursor = value;
  parts[0] = ReadDecimal(cursor, end);
  // Each part starts after the next dot, and missing parts stay 0: "5.1" gives 5, 1, 0, 0. A fifth
  // part is ignored.
  for (int i = 1; i < 4; ++i) {
    const char* dot = static_cast<const char*>(
        std::memchr(cursor, '.', static_cast<size_t>(end - cursor)));
    if (!dot) break;
    cursor = dot + 1;
    parts[i] = ReadDecimal(cursor, end);
  }
  return PackVersion(parts[0], parts[1], parts[2], parts[3]);
}

void CopyFixed(char* dest, size_t capacity, const char* source, size_t length) {
  // The destination must have capacity + 1 bytes. The rest is filled with zeros, so the text is
  // always terminated: with capacity 4, "abcdef" becomes "abcd" and one zero, "ab" gets three.
  const size_t count = length < capacity ? length : capacity;
  std::memcpy(dest, source, count);
  std::memset(dest + count, 0, capacity + 1 - count);
}

bool SameItem(const ManifestItem& a, const ManifestItem& b) {
  return std::strcmp(a.file, b.file) == 0 && std::strcmp(a.md5, b.md5) == 0 &&
         a.size == b.size && a.version == b.version && std::strcmp(a.sha256, b.sha256) == 0 &&
         a.comments == b.comments;
}

std::string VersionText(int64_t version) {
  const uint64_t bits = static_cast<uint64_t>(version);
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>((bits >> 48) & 0xFFFF),
                static_cast<unsigned>((bits >> 32) & 0xFFFF),
                static_cast<unsigned>((bits >> 16) & 0xFFFF), static_cast<unsigned>(bits & 0xFFFF));
  return text;
}

bool IsDigestText(const char* text, size_t length) {
  // Looking at one character more than allowed reveals a text that is too long or unterminated,
  // without reading past a field of length + 1 bytes. An empty digest passes.
  const size_t given = strnlen(text, length + 1);
  return given == 0 || (given == length && IsHexText(text, length));
}

}  // namespace

bool SplitManifest(const char* body, size_t length, const char* marker, ManifestLayout& layout) {
  // Cleared first, so a body that is not framed leaves an empty layout.
  layout = ManifestLayout();
  if (!body || !marker) return false;
  const size_t markerLength = std::strlen(marker);
  const size_t textLength = TextLength(body, length);
  if (markerLength == 0 || textLength < markerLength) return false;
  if (std::memcmp(body, marker, markerLength) != 0) return false;

  const char* end = body + textLength;
  const char* descriptionStart = body + markerLength;
  const char* closing = Find(descriptionStart, end, marker);
  if (!closing) return false;

  layout.description = descriptionStart;
  // "Text" and its CRLF put six bytes between the frames, of which four are the description.
  const size_t beforeClosing = static_cast<size_t>(closing - descriptionStart);
  // The two bytes before the closing frame are the description's line end; with
  // nothing but them (or less) in between, there is no description.
  layout.descriptionLength = beforeClosing > 2 ? beforeClosing - 2 : 0;

  const char* afterClosing = closing + markerLength;
  const char* header = Find(afterClosing, end, kSectionHeader);
  layout.gap = afterClosing;
  // Without a section the gap reaches to the end of the text.
  layout.gapLength = static_cast<size_t>((header ? header : end) - afterClosing);

  while (header) {
    const char* start = header + kSectionHeaderLength;
    // Looks ahead for the next header, which both ends this section and starts the next round.
    header = Find(start, end, kSectionHeader);
    layout.sections.emplace_back(start, static_cast<size_t>((header ? header : end) - start));
  }
  return true;
}

bool ReadManifestItem(const char* section, size_t length, ManifestItem& item) {
  item = ManifestItem();
  if (!section) return false;
  const char* end = section + TextLength(section, length);
  const char* valueEnd = nullptr;

  if (const char* value = FindValue(section, end, "File=", &valueEnd)) {
    const size_t valueLength = static_cast<size_t>(valueEnd - value);
    // Lets a caller tell a name that was too long from one that was not given, since the file
    // field is empty in both cases.
    item.fileGiven = valueLength > 0;
    // A longer value cannot form any path; it stays empty and is never accepted.
    if (valueLength < sizeof item.file) CopyFixed(item.file, sizeof item.file - 1, value, valueLength);
  }
  if (const char* at = Find(section, end, "MD5=")) {
    const char* digest = at + 4;
    CopyFixed(item.md5, kMd5TextLength, digest, static_cast<size_t>(end - digest));
  }
  if (const char* value = FindValue(section, end, "Size=", &valueEnd)) {
    item.size = ReadDecimal(value, valueEnd);
  }
  if (const char* value = FindValue(section, end, "Version=", &valueEnd)) {
    item.version = ReadVersion(value, valueEnd);
  }
  if (const char* value = FindValue(section, end, "SHA256=", &valueEnd)) {
    const size_t valueLength = static_cast<size_t>(valueEnd - value);
    // A digest of the wrong length or with other characters leaves the field empty, just like a
    // missing line.
    if (valueLength == kSha256TextLength && IsHexText(value, valueLength)) {
      CopyFixed(item.sha256, kSha256TextLength, value, valueLength);
    }
  }
  const char* from = section;
  while (const char* value = FindValue(from, end, "Comment=", &valueEnd)) {
    item.comments.emplace_back(value, static_cast<size_t>(valueEnd - value));
    // The value ran to the end of the section, so there is no CRLF to step over and moving on
    // would pass the end.
    if (valueEnd == end) break;
    from = valueEnd + 2;
  }
  // True says no more than that a name was read; the other fields may still be unset.
  return item.file[0] != '\0';
}

// A Size without digits reads as 0 and is refused here together with negative ones.
bool IsAcceptedFileSize(int32_t size) { return size > 0 && size <= kLargestUpdateFile; }

bool IsSafeFileValue(const char* value) { return IsSafeRelativePath(value, "/\\"); }

// The same value must fit the download address, the installed path and the staged path. With a
// program folder of 20 characters and the word "dvd", "DiscWright.dll" needs 20 + 1 + 14 = 35
// installed and 35 + 3 + 1 = 39 staged.
bool FileValueFits(size_t valueLength, const ManifestPlaces& places) {
  const size_t address = places.serverBaseLength + places.flavourWordLength + 1 + valueLength;
  const size_t installed = places.programFolderLength + 1 + valueLength;
  const size_t staged = installed + places.flavourWordLength + 1;
  return address <= kAddressMaxLength && installed <= kPathMaxLength && staged <= kPathMaxLength;
}

bool IsAcceptedFileValue(const char* value, const ManifestPlaces& places) {
  if (!value) return false;
  // The bound stops at kPathSize characters; reaching it means too long or unterminated, which the
  // next test refuses before the value is read as a string.
  const size_t length = strnlen(value, kPathSize);
  return length > 0 && length < kPathSize && FileValueFits(length, places) &&
         IsSafeFileValue(value);
}

std::string BuildReleaseNotes(const char* description, size_t length,
                              const std::vector<const ManifestItem*>& keptItems) {
  std::string notes(description ? description : "", description ? length : 0);
  notes += kLineEnd;
  // Numbers run on across the items: two comments in the first and one in the second give 1, 2 and
  // 3.
  int number = 1;
  for (const ManifestItem* item : keptItems) {
    for (const std::string& comment : item->comments) {
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "%d. ", number++);
      notes += prefix;
      notes += comment;
      notes += kLineEnd;
    }
  }
  return notes;
}

std::string WriteManifest(const char* marker, const std::string& description,
                          const std::vector<ManifestItem>& items, const std::string& gapLine) {
  // An empty result is the sign of failure throughout this function.
  if (!marker) return std::string();
  std::string text = marker;
  text += description;
  text += kLineEnd;
  text += marker;
  text += gapLine;
  for (const ManifestItem& item : items) {
    // The termination test comes first, because the path check and the concatenation below read
    // the name up to its zero.
    if (strnlen(item.file, sizeof item.file) == sizeof item.file || !IsSafeFileValue(item.file) || !IsDigestText(item.md5, kMd5TextLength) ||
        !IsDigestText(item.sha256, kSha256TextLength)) {
      return std::string();
    }
    text += kSectionHeader;
    text += std::string("File=") + item.file + kLineEnd;
    // An empty digest gets no line, and so reads back as empty.
    if (item.md5[0]) text += std::string("MD5=") + item.md5 + kLineEnd;
    if (item.sha256[0]) text += std::string("SHA256=") + item.sha256 + kLineEnd;
    text += "Size=" + std::to_string(item.size) + kLineEnd;
    text += "Version=" + VersionText(item.version) + kLineEnd;
    for (const std::string& comment : item.comments) text += "Comment=" + comment + kLineEnd;
  }

  // The reader finds keys wherever they first stand, so a value can shadow another
  // key's line; publishing only what reads back as written rules all of that out.
  ManifestLayout layout;
  // A description that contains the marker would end early when read, and so fails the comparison.
  if (!SplitManifest(text.data(), text.size(), marker, layout) ||
      std::string(layout.description, layout.descriptionLength) != description ||
      std::string(layout.gap, layout.gapLength) != gapLine ||
      layout.sections.size() != items.size()) {
    return std::string();
  }
  for (size_t i = 0; i < items.size(); ++i) {
    ManifestItem readBack;
    ReadManifestItem(layout.sections[i].first, layout.sections[i].second, readBack);
    // For example, an item without an MD5 whose comment contains "MD5=abc" reads back with a
    // digest, so nothing is published.
    if (!SameItem(readBack, items[i])) return std::string();
  }
  return text;
}

}  // namespace patchling
