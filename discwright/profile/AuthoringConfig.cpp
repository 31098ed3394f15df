/*
 * Writes the configuration record as text, reads it back, and holds the process-wide record with
 * its path. A key's index in kKeys is the number that both switches use, in saveText and in
 * loadText, so the table and the two switches must change together. Reading runs over the values
 * already held: a recognised line goes through a domain or length check, and a refused value
 * leaves its field alone. StartAuthoringConfig must come before SaveAuthoringConfig, since it sets
 * the path to save to.
 */
#include "discwright/profile/AuthoringConfig.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "discwright/controls/SettingsFile.h"

namespace {

// The closing '=' is part of the key, which keeps a prefix test exact: "SpareRate=" does not match
// a line starting "SpareRates=", nor "SecondOutput=" one starting "SecondOutputWanted=". The test
// is case-sensitive and allows no blank before the key or the '='.
constexpr const char* kKeys[AuthoringConfig::kKeyCount] = {
    "SheetPosition=",   "ActivePage=",      "LastSourceFolder=", "SpareFolder=",
    "LastSourceFile=",  "OutputFolder=",    "LastOutputFile=",   "SecondOutput=",
    "Spare1=",          "SecondOutputWanted=", "Spare2=",        "Spare4=",
    "Spare5=",          "FrameSizes=",      "SpareRate=",        "SpareRates=",
    "GopPair=",         "Limits=",          "SpareAudio=",       "EncoderDefaults=",
    "OutputOption=",    "LayoutFlag=",      "EncoderDefault9=",  "VideoLocked=",
    "AudioLocked=",     "VideoMpeg2=",      "AudioFormat=",      "ChannelCount=",
    "MpegAudioMode=",   "ChannelsLocked=",
};
// The header, the note and the trailer all start with '#', so loadText passes over them as
// comments; a file without them loads just as well.
constexpr const char kHeader[] = "# DiscWright configuration";
constexpr const char kHeaderNote[] = "# One Key=values line each; values apart by spaces.";
constexpr const char kTrailer[] = "# end";
constexpr size_t kMaxFileSize = 1u << 20;

constexpr int64_t kInt32Min = INT32_MIN;
constexpr int64_t kInt32Max = INT32_MAX;

// Both bounds are inclusive. They are 64 bits wide so that a scanned number is tested before it is
// narrowed to 32 bits.
struct Domain {
  int64_t lo, hi;
};
constexpr Domain kAny = {kInt32Min, kInt32Max};
constexpr Domain kFlag = {0, 1};
constexpr Domain kSide = {1, 4095};
constexpr Domain kBitRate = {1, 100000000};
constexpr Domain kSmall = {0, 65535};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool HasLineBreak(const char* s) { return std::strpbrk(s, "\r\n") != nullptr; }

// Text made wholly of blanks gives an empty string: a runs up to n and the second loop has nothing
// left to cut.
std::string Trim(const char* s, size_t n) {
  size_t a = 0;
  while (a < n && IsSpace(s[a])) ++a;
  while (n > a && IsSpace(s[n - 1])) --n;
  return std::string(s + a, n - a);
}

// Copies text into a record field when it fits; otherwise leaves the field.
bool Store(char (&field)[AuthoringConfig::kTextCapacity], const std::string& text) {
  if (text.size() >= AuthoringConfig::kTextCapacity) return false;
  std::memcpy(field, text.c_str(), text.size() + 1);
  return true;
}

// Scans up to n decimal integers separated by blanks. A token that is not wholly a number
// ends the scan. Values beyond 64 bits saturate (and fail any domain).
int ScanInts(const char* s, int n, int64_t* out) {
  // With n = 3, "12 2x 5" gives one value: 12 is stored, and "2x" stops the scan before 5 is
  // reached. Text that does not start with a number gives 0.
  int count = 0;
  while (count < n) {
    while (*s == ' ' || *s == '\t') ++s;
    if (!*s) break;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (end == s || (*end && !IsSpace(*end))) break;
    out[count++] = v;
    s = end;
  }
  return count;
}

// Each value is judged alone, and fields past the end of the scan stay as they are.
// "FrameSizes=352 0 720" sets smallWidth to 352, refuses 0 for smallHeight, sets fullWidth to 720
// and does not touch fullHeight. n must not exceed 8, the size of the local array.
void StoreInts(const char* s, int32_t* const* fields, const Domain* domains, int n) {
  int64_t values[8];
  int count = ScanInts(s, n, values);
  for (int i = 0; i < count; ++i)
    if (values[i] >= domains[i].lo && values[i] <= domains[i].hi)
      *fields[i] = static_cast<int32_t>(values[i]);
}

void StoreInt(const char* s, int32_t* field, Domain domain) { StoreInts(s, &field, &domain, 1); }

// A value of a small set (the first entry is the default's neighbourhood; any listed).
void StoreChoice(const char* s, int32_t* field, std::initializer_list<int32_t> allowed) {
  int64_t v;
  // No number, or one outside the list, leaves the field: 5 is refused for audioFormat, which
  // takes 0, 1, 9 or 10.
  if (ScanInts(s, 1, &v) != 1) return;
  for (int32_t a : allowed)
    if (v == a) *field = a;
}

// Keeps a min/max pair only when min ≤ max; otherwise both go back to what they were.
void KeepOrdered(int32_t& lo, int32_t& hi, int32_t oldLo, int32_t oldHi) {
  if (lo > hi) {
    lo = oldLo;
    hi = oldHi;
  }
}

void AppendInts(std::string& out, const int32_t* const* fields, int n) {
  for (int i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += std::to_string(*fields[i]);
  }
}

void AppendText(std::string& out, const char (&field)[AuthoringConfig::kTextCapacity]) {
  size_t n = strnlen(field, AuthoringConfig::kTextCapacity);
  // An unterminated or multi-line text is written empty: it could not be read back.
  if (n == AuthoringConfig::kTextCapacity) return;
  if (HasLineBreak(field)) return;
  out.append(field, n);
}

}  // namespace

const char* AuthoringConfig::KeyText(int key) {
  return key >= 0 && key < kKeyCount ? kKeys[key] : nullptr;
}

// Builds the whole file in memory, one line per key in table order. "LastSourceFolder=" thus
// stands before "LastSourceFile=", and on reading, the folder taken from the file path is applied
// last.
std::string AuthoringConfig::saveText() const {
  std::string out;
  out.reserve(4096);
  out += kHeader;
  out += "\r\n";
  out += kHeaderNote;
  out += "\r\n";
  out += kHeader;
  out += "\r\n";
  for (int key = 0; key < kKeyCount; ++key) {
    out += kKeys[key];
    switch (key) {
      case 0: { const int32_t* f[] = {&sheetX, &sheetY}; AppendInts(out, f, 2); break; }
      case 1: out += std::to_string(activePage); break;
      case 2: AppendText(out, lastSourceFolder); break;
      case 3: AppendText(out, spareFolder); break;
      case 4: AppendText(out, lastSourceFile); break;
      case 5: AppendText(out, outputFolder); break;
      case 6: AppendText(out, lastOutputFile); break;
      case 7: AppendText(out, secondOutputText); break;
      case 8: out += std::to_string(spare1); break;
      case 9: out += std::to_string(secondOutputWanted); break;
      case 10: { const int32_t* f[] = {&spare2, &spare3}; AppendInts(out, f, 2); break; }
      case 11: out += std::to_string(spare4); break;
      case 12: out += std::to_string(spare5); break;
      case 13: {
        const int32_t* f[] = {&smallWidth, &smallHeight, &fullWidth, &fullHeight};
        AppendInts(out, f, 4);
        break;
      }
      case 14: {
        char buf[64];
        // Gives the shortest form that reads back as the same double, with a point as the decimal
        // sign in any locale. to_chars writes no terminator, hence the append up to r.ptr.
        auto r = std::to_chars(buf, buf + sizeof buf, spareRate);
        out.append(buf, r.ptr);
        break;
      }
      case 15: {
        // The file order is V1 V2 V4 V3 V5: the defaults are written as 0 1150000 2000000 2600000
        // 4000000. loadText uses the same order, and changing one side alone would swap elements 2
        // and 3.
        const int32_t* f[] = {&spareRates[0], &spareRates[1], &spareRates[3], &spareRates[2],
                              &spareRates[4]};
        AppendInts(out, f, 5);
        break;
      }
      case 16: { const int32_t* f[] = {&gopPair[0], &gopPair[1]}; AppendInts(out, f, 2); break; }
      case 17: {
        const int32_t* f[] = {&minWidth,   &maxWidth,   &minHeight,      &maxHeight,
                              &minBitRate, &maxBitRate, &minBitRateCopy, &maxBitRateCopy};
        AppendInts(out, f, 8);
        break;
      }
      case 18: {
        const int32_t* f[] = {&spareAudio[0], &spareAudio[1], &spareAudio[2], &spareAudio[3],
                              &spareAudio[4]};
        AppendInts(out, f, 5);
        break;
      }
      case 19: {
        const int32_t* f[8];
        for (int i = 0; i < 8; ++i) f[i] = &encoderDefaults[i];
        AppendInts(out, f, 8);
        break;
      }
      case 20: out += std::to_string(outputOption); break;
      case 21: out += layoutFlag ? '1' : '0'; break;
      case 22: out += std::to_string(encoderDefault9); break;
      case 23: out += std::to_string(videoLocked); break;
      case 24: out += std::to_string(audioLocked); break;
      case 25: out += std::to_string(videoMpeg2); break;
      case 26: out += std::to_string(audioFormat); break;
      case 27: out += std::to_string(channelCount); break;
      case 28: out += std::to_string(mpegAudioMode); break;
      case 29: out += std::to_string(channelsLocked); break;
    }
    out += "\r\n";
  }
  out += kTrailer;
  out += "\r\n";
  return out;
}

// Lines are applied in file order, so when a key appears twice the later accepted value stands.
// Unknown keys match nothing in the table and are ignored.
void AuthoringConfig::loadText(const char* text, size_t size) {
  if (!text) return;
  size_t at = 0;
  while (at < size) {
    size_t end = at;
    while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
    size_t next = end;
    // CR LF is taken as one line end; a lone CR or a lone LF also ends a line. Stepping past it
    // moves the scan forward even when the line is empty.
    if (next < size && text[next] == '\r') ++next;
    if (next < size && text[next] == '\n') ++next;
    size_t length = end - at;
    // A line too long for the format is skipped whole: no piece of it is read as a line.
    if (length > 0 && length <= kMaxLine) {
      std::string line(text + at, length);
      // A zero byte would end the text early for the C-string functions below, so such a line is
      // dropped.
      if (line.find('\0') == std::string::npos && line[0] != '#' &&
          line.compare(0, 2, "//") != 0) {
        for (int key = 0; key < kKeyCount; ++key) {
          size_t keyLength = std::strlen(kKeys[key]);
          if (line.compare(0, keyLength, kKeys[key]) == 0) {
            // value points into line and lives as long as it does. Numbers are scanned from it
            // directly, since the scan passes over leading blanks; texts use the trimmed copy.
            const char* value = line.c_str() + keyLength;
            std::string trimmed = Trim(value, line.size() - keyLength);
            switch (key) {
              case 0: {
                int32_t* f[] = {&sheetX, &sheetY};
                const Domain d[] = {{-32768, 32767}, {-32768, 32767}};
                StoreInts(value, f, d, 2);
                break;
              }
              case 1: StoreInt(value, &activePage, {0, 3}); break;
              case 2: Store(lastSourceFolder, FolderOf(trimmed)); break;
              case 3: Store(spareFolder, FolderOf(trimmed)); break;
              case 4:
                // An empty value is ignored rather than clearing the path, and the folder follows
                // only when the file path itself was stored.
                if (!trimmed.empty() && Store(lastSourceFile, trimmed))
                  Store(lastSourceFolder, FolderOf(trimmed));
                break;
              case 5: Store(outputFolder, FolderOf(trimmed)); break;
              case 6:
                if (!trimmed.empty() && Store(lastOutputFile, trimmed))
                  Store(outputFolder, FolderOf(trimmed));
                break;
              case 7:
                if (!trimmed.empty()) Store(secondOutputText, trimmed);
                break;
              // The default 0 lies outside 1..10, so a saved 0 is refused on reading; after
              // reset() the field is 0 anyway.
              case 8: StoreInt(value, &spare1, {1, 10}); break;
              case 9: StoreInt(value, &secondOutputWanted, kFlag); break;
              case 10: {
                int32_t* f[] = {&spare2, &spare3};
                const Domain d[] = {kAny, kAny};
                StoreInts(value, f, d, 2);
                break;
              }
              case 11: StoreInt(value, &spare4, kAny); break;
              case 12: StoreInt(value, &spare5, kAny); break;
              case 13: {
                int32_t* f[] = {&smallWidth, &smallHeight, &fullWidth, &fullHeight};
                const Domain d[] = {kSide, kSide, kSide, kSide};
                StoreInts(value, f, d, 4);
                break;
              }
              case 14: {
                double v = 0;
                const char* first = trimmed.c_str();
                const char* last = first + trimmed.size();
                auto r = std::from_chars(first, last, v);
                // r.ptr must reach the end, so "25x" is refused as a whole. isfinite is needed
                // because from_chars also accepts "inf" and "nan".
                if (r.ec == std::errc() && r.ptr == last && std::isfinite(v) && v > 0 &&
                    v <= 120)
                  spareRate = v;
                break;
              }
              case 15: {
                int32_t* f[] = {&spareRates[0], &spareRates[1], &spareRates[3], &spareRates[2],
                                &spareRates[4]};
                const Domain d[] = {{0, 100000000}, kBitRate, kBitRate, kBitRate, kBitRate};
                StoreInts(value, f, d, 5);
                break;
              }
              case 16: {
                // Starting from 12 and 2: "15 3" is taken; "15 16" goes back to 12 2 because 16
                // exceeds 15; "1" alone also goes back, since the kept 2 exceeds the new 1.
                int32_t old[2] = {gopPair[0], gopPair[1]};
                int32_t* f[] = {&gopPair[0], &gopPair[1]};
                const Domain d[] = {{1, 1024}, {0, 1024}};
                int64_t scanned[2];
                int count = ScanInts(value, 2, scanned);
                StoreInts(value, f, d, 2);
                // The pair holds together: any refused value, or a distance above the
                // length, keeps both.
                bool refused = false;
                for (int i = 0; i < count; ++i)
                  refused = refused || scanned[i] < d[i].lo || scanned[i] > d[i].hi;
                if (refused || gopPair[1] > gopPair[0]) {
                  gopPair[0] = old[0];
                  gopPair[1] = old[1];
                }
                break;
              }
              case 17: {
                // The whole record is copied to have the old ends of all four pairs. Each pair is
                // judged by itself: "800 400 100 200" restores both widths and still takes the
                // heights 100 and 200.
                AuthoringConfig old = *this;
                int32_t* f[] = {&minWidth,   &maxWidth,   &minHeight,      &maxHeight,
                                &minBitRate, &maxBitRate, &minBitRateCopy, &maxBitRateCopy};
                const Domain d[] = {kSide,    kSide,    kSide,    kSide,
                                    kBitRate, kBitRate, kBitRate, kBitRate};
                StoreInts(value, f, d, 8);
                KeepOrdered(minWidth, maxWidth, old.minWidth, old.maxWidth);
                KeepOrdered(minHeight, maxHeight, old.minHeight, old.maxHeight);
                KeepOrdered(minBitRate, maxBitRate, old.minBitRate, old.maxBitRate);
                KeepOrdered(minBitRateCopy, maxBitRateCopy, old.minBitRateCopy,
                            old.maxBitRateCopy);
                break;
              }
              case 18: {
                int32_t* f[] = {&spareAudio[0], &spareAudio[1], &spareAudio[2], &spareAudio[3],
                                &spareAudio[4]};
                const Domain d[] = {kSmall, {0, 3}, {1, 6}, {8000, 48000}, {8000, 1536000}};
                StoreInts(value, f, d, 5);
                break;
              }
              case 19: {
                int32_t* f[8];
                Domain d[8];
                for (int i = 0; i < 8; ++i) {
                  f[i] = &encoderDefaults[i];
                  d[i] = kSmall;
                }
                StoreInts(value, f, d, 8);
                break;
              }
              case 20: StoreInt(value, &outputOption, kSmall); break;
              case 21: {
                // StoreInt needs a 32-bit field and layoutFlag has 8 bits, so the value passes
                // through a local that starts as the current flag and keeps it on a refusal.
                int32_t flag = layoutFlag;
                StoreInt(value, &flag, kFlag);
                layoutFlag = static_cast<uint8_t>(flag);
                break;
              }
              case 22: StoreInt(value, &encoderDefault9, kSmall); break;
              case 23: StoreInt(value, &videoLocked, kFlag); break;
              case 24: StoreInt(value, &audioLocked, kFlag); break;
              case 25: StoreInt(value, &videoMpeg2, kFlag); break;
              case 26: StoreChoice(value, &audioFormat, {0, 1, 9, 10}); break;
              case 27: StoreChoice(value, &channelCount, {0, 1, 2, 6}); break;
              case 28: StoreChoice(value, &mpegAudioMode, {0, 1, 2}); break;
              case 29: StoreInt(value, &channelsLocked, kFlag); break;
            }
            break;
          }
        }
      }
    }
    at = next;
  }
}

bool AuthoringConfig::load(const char* path) {
  std::string text;
  if (!ReadSmallFile(path, kMaxFileSize, &text)) return false;
  loadText(text.data(), text.size());
  return true;
}

bool AuthoringConfig::save(const char* path) const {
  if (!path || !*path) return false;
  std::string text = saveText();
  return WriteFileAtomically(path, text.data(), text.size());
}

namespace {

bool StorePathAndFolder(const char* path, char (&whole)[AuthoringConfig::kTextCapacity],
                        char (&folder)[AuthoringConfig::kTextCapacity]) {
  if (!path) return false;
  std::string trimmed = Trim(path, std::strlen(path));
  // All tests come before the first store, so a refusal leaves both fields as they were. A
  // 260-character path is refused, for the terminator needs the last place.
  if (trimmed.empty() || trimmed.size() >= AuthoringConfig::kTextCapacity ||
      HasLineBreak(trimmed.c_str()))
    return false;
  Store(whole, trimmed);
  Store(folder, FolderOf(trimmed));
  return true;
}

}  // namespace

bool AuthoringConfig::setSourceFile(const char* path) {
  return StorePathAndFolder(path, lastSourceFile, lastSourceFolder);
}

bool AuthoringConfig::setOutputFile(const char* path) {
  return StorePathAndFolder(path, lastOutputFile, outputFolder);
}

bool AuthoringConfig::setSecondOutputText(const char* text) {
  if (!text) return false;
  std::string trimmed = Trim(text, std::strlen(text));
  return !trimmed.empty() && !HasLineBreak(trimmed.c_str()) && Store(secondOutputText, trimmed);
}

namespace {

// Constant-initialised and trivially destructible: ready before any code of the library
// runs, and nothing of it runs at process exit.
AuthoringConfig g_config;
// An empty string means no path, which makes SaveAuthoringConfig return false without writing.
char g_path[AuthoringConfig::kTextCapacity];

}  // namespace

AuthoringConfig& TheAuthoringConfig() { return g_config; }

void StartAuthoringConfig(const char* path) {
  // The reset comes first because load keeps the values of keys the file lacks. A path of 260
  // characters or more counts as none: defaults and no save.
  g_config.reset();
  g_path[0] = 0;
  if (!path || !*path || std::strlen(path) >= sizeof g_path) return;
  std::memcpy(g_path, path, std::strlen(path) + 1);
  // The result is not needed: without a readable file the defaults stand, and the path is still
  // remembered for a later save.
  g_config.load(g_path);
}

bool SaveAuthoringConfig() { return g_path[0] && g_config.save(g_path); }

const char* AuthoringConfigPath() { return g_path; }
