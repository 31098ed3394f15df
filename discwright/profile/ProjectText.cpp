/*
 * Reads an editor project as lines of text and answers single questions about it. Each lookup
 * starts from the top of the file, so lookups can come in any order. They all go through readLine,
 * which hides the style of line end and blanks overlong lines; valueAfterKey then splits off the
 * value and parseInt reads its number. The numbered settings at the end are separate: a connected
 * source answers them, or built-in defaults do.
 */
#include "discwright/profile/ProjectText.h"

#include <atomic>
#include <cstring>

#include "editor/media/core/MediaConstants.h"

namespace project_text {

namespace {

// Reads one line without its line end into `line`; a line longer than kMaxLine characters
// is consumed whole and returned empty, so its tail never passes for a line of its own.
bool readLine(std::FILE* file, char (&line)[kMaxLine + 2]) {
  size_t n = 0;
  bool overlong = false;
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\n') break;
    // A lone CR ends a line just as CR LF does; any other character read after it is pushed back,
    // because it belongs to the next line.
    if (c == '\r') {
      int next = std::fgetc(file);
      if (next != '\n' && next != EOF) std::ungetc(next, file);
      break;
    }
    // Up to 259 characters are kept; a 260th marks the line overlong while the loop reads on to
    // its end.
    if (n < kMaxLine) {
      line[n++] = static_cast<char>(c);
    } else {
      overlong = true;
    }
  }
  // A last line without a line end still counts as a line; only an end of file with nothing read
  // before it gives false.
  if (c == EOF && n == 0 && !overlong) return false;
  line[overlong ? 0 : n] = '\0';
  return true;
}

bool isComment(const char* line) { return line[0] == '#' || (line[0] == '/' && line[1] == '/'); }

bool startsWith(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// A decimal number (optionally signed) at p, saturated to 32 bits; false without digits.
bool parseInt(const char* p, int64_t* value) {
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Growth stops once the value reaches 2^40, so the result stays below 1.1e13 and cannot
    // overflow 64 bits, while the remaining digits are still consumed. It can exceed 32 bits, so
    // callers that store an int32_t clamp or range-check it.
    if (v < (int64_t{1} << 40)) v = v * 10 + (*p - '0');
  }
  *value = negative ? -v : v;
  return true;
}

int32_t clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The text after "key" and its one separator, when the line starts with the key.
const char* valueAfterKey(const char* line, const char* key) {
  // The separator may be any character: "Entries=12" and "Entries 12" both give "12". A key with
  // nothing after it is no match, while "Entries=" gives an empty text, in which parseInt finds no
  // number.
  size_t n = std::strlen(key);
  if (std::strncmp(line, key, n) != 0 || line[n] == '\0') return nullptr;
  return line + n + 1;
}

// Finds the section, then the first line that starts with the key; null when not found.
bool findKeyLine(std::FILE* file, const char* sectionText, const char* keyText,
                 char (&line)[kMaxLine + 2], const char** value) {
  if (!file || !sectionText || !keyText) return false;
  std::rewind(file);
  bool inSection = false;
  while (readLine(file, line)) {
    if (isComment(line)) continue;
    if (!inSection) {
      inSection = std::strstr(line, sectionText) != nullptr;
      continue;
    }
    // Only the first matching section is searched; a key in a later one is not seen.
    if (line[0] == '[') return false;
    if (const char* v = valueAfterKey(line, keyText)) {
      *value = v;
      return true;
    }
  }
  return false;
}

}  // namespace

// The closing bracket keeps "[Track 1]" from matching "[Track 10]".
std::string trackHeader(int n) { return "[Track " + std::to_string(n) + "]"; }

int32_t findKeyValue(std::FILE* file, const char* sectionText, const char* keyText) {
  char line[kMaxLine + 2];
  const char* value = nullptr;
  int64_t v;
  if (!findKeyLine(file, sectionText, keyText, line, &value) || !parseInt(value, &v)) return -1;
  return clamp32(v);
}

bool findKeyText(std::FILE* file, const char* sectionText, const char* keyText, std::string* value) {
  char line[kMaxLine + 2];
  const char* v = nullptr;
  if (!findKeyLine(file, sectionText, keyText, line, &v)) return false;
  // The text is copied because v points into the local line buffer. On a false return the caller's
  // string is unchanged.
  value->assign(v);
  return true;
}

bool readTrackFlags(const char* path, int32_t flags[4]) {
  for (int n = 0; n < 4; ++n) flags[n] = 0;
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  char line[kMaxLine + 2];
  for (int n = 0; n < 4; ++n) {
    // Track sections may stand in any order, so each search begins at the top again.
    std::rewind(file);
    const std::string header = trackHeader(n);
    bool found = false;
    while (readLine(file, line)) {
      if (startsWith(line, header.c_str())) {
        found = true;
        break;
      }
    }
    if (!found) continue;
    while (readLine(file, line)) {
      if (isComment(line)) continue;
      // Type and Flags lines may come in either order, and the first line that is neither ends the
      // track. With "Type=2", "Flags=4", "Clips=3" the flags become 4 and the Clips line stops the
      // loop.
      if (const char* v = valueAfterKey(line, kTrackFlagsKey)) {
        int64_t value;
        if (parseInt(v, &value) && value > 0) flags[n] = clamp32(value);
        continue;
      }
      if (valueAfterKey(line, kTrackTypeKey)) continue;
      break;
    }
  }
  std::fclose(file);
  return true;
}

bool readTrackHeader(std::FILE* file, int n, TrackHeader* out) {
  *out = TrackHeader();
  if (!file || n < 0 || n > 3) return false;
  std::rewind(file);
  char line[kMaxLine + 2];
  const std::string header = trackHeader(n);
  bool found = false;
  while (readLine(file, line)) {
    if (!isComment(line) && std::strstr(line, header.c_str())) {
      found = true;
      break;
    }
  }
  if (!found) return false;
  const char* keys[3] = {kTrackTypeKey, kTrackFlagsKey, kTrackClipsKey};
  int64_t values[3];
  // k moves on only when its key was read, so comments take no place in the sequence, but a blank
  // or foreign line fails the whole header.
  for (int k = 0; k < 3;) {
    if (!readLine(file, line)) return false;
    if (isComment(line)) continue;
    const char* v = valueAfterKey(line, keys[k]);
    if (!v || !parseInt(v, &values[k])) return false;
    ++k;
  }
  // Nothing is stored until all three numbers pass, so a false return leaves out at its defaults.
  // Numbers too large for 32 bits are refused here, not clamped.
  if (values[0] < 1 || values[0] > 5 || values[1] < 0 || values[1] > INT32_MAX || values[2] < 1 ||
      values[2] > INT32_MAX)
    return false;
  out->type = static_cast<int32_t>(values[0]);
  out->flags = static_cast<int32_t>(values[1]);
  out->clips = static_cast<int32_t>(values[2]);
  return true;
}

// The whole text is checked before either number is written: "1000 5000" gives 1000 and 5000,
// while "1000", "10-20" and "1 2 x" fail. The order of the two numbers is left to the caller.
bool parseRange(const std::string& text, int64_t* first, int64_t* second) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  const char* a = p;
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p != ' ' && *p != '\t') return false;
  const char* b = p;
  while (*b == ' ' || *b == '\t') ++b;
  const char* q = b;
  if (*q == '-' || *q == '+') ++q;
  if (*q < '0' || *q > '9') return false;
  while (*q >= '0' && *q <= '9') ++q;
  while (*q == ' ' || *q == '\t') ++q;
  if (*q != '\0') return false;
  return parseInt(a, first) && parseInt(b, second);
}

double storedFrameRate(int32_t stored) {
  // 25000 gives 25 frames per second; the −1 of a missing key gives a negative rate and so falls
  // to the default.
  const double rate = stored * kProjectUnit;
  if (!(rate > 0) || rate > media::kMaxFrameRate) return media::kNtscRate;
  return rate;
}

}  // namespace project_text

namespace host_settings {

namespace {
std::atomic<Source> g_source{nullptr};
}

void setSource(Source source) { g_source.store(source); }

intptr_t value(int n) {
  // The pointer is loaded once, so the test and the call use the same source even if setSource
  // runs in between. A null source brings the defaults back.
  if (Source s = g_source.load()) return s(n);
  switch (n) {
    case 525: return 1;  // mix the audio tracks
    default: return 0;   // 524 host flag, 528 bit-rate allowance
  }
}

}  // namespace host_settings
