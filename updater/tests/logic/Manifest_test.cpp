/*
 * Checks the manifest text format in both directions: splitting a body into description, gap and
 * sections, reading a section into a record, judging its File value, building numbered release
 * notes, and writing text that reads back the same. Data takes one path: a body is split with the
 * marker of the run, a section is read on its own, and the record's file is then accepted or
 * refused. A layout points into the buffer it came from, so that buffer must stay alive until the
 * pieces are copied or read.
 */
#include "updater/engine/Manifest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "updater/engine/VersionProbe.h"

using namespace patchling;

using namespace std::string_literals;

namespace {

// The CR LF is part of both markers. They differ at the fifth byte, so neither matches a body
// framed with the other.
const char kDvd[] = "@RSM-DVD Update@\r\n";
const char kRsm[] = "@RSM Update@\r\n";

// The bytes in a heap block of exactly their size, so the sanitizers catch any read
// past the given length.
class Body {
 public:
  explicit Body(const std::string& text) : bytes_(new char[text.size() + 1]), length_(text.size()) {
    std::memcpy(bytes_.get(), text.data(), text.size());
  }
  const char* data() const { return bytes_.get(); }
  size_t length() const { return length_; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t length_;
};

// Owned copies of what a layout points at, valid after the buffer is gone. Without a frame the
// other members keep their empty defaults, so a table row can compare them all the same.
struct Split {
  bool framed = false;
  std::string description;
  std::string gap;
  std::vector<std::string> sections;
};

Split SplitText(const std::string& text, const char* marker) {
  const Body body(text);
  ManifestLayout layout;
  Split split;
  split.framed = SplitManifest(body.data(), body.length(), marker, layout);
  if (split.framed) {
    // The pieces come as pointer and length with no terminator of their own, and they must be
    // copied before body is destroyed on return.
    split.description.assign(layout.description, layout.descriptionLength);
    split.gap.assign(layout.gap, layout.gapLength);
    for (const auto& section : layout.sections) split.sections.emplace_back(section.first, section.second);
  }
  return split;
}

// The return value is dropped so that sections without a File value can be examined too. The
// record owns its contents, so it outlives the buffer.
ManifestItem ReadText(const std::string& section) {
  const Body body(section);
  ManifestItem item;
  ReadManifestItem(body.data(), body.length(), item);
  return item;
}

// --- Splitting the body -----------------------------------------------------------

struct SplitCase {
  const char* name;
  std::string body;
  const char* marker;
  bool framed;
  std::string description;
  std::string gap;
  std::vector<std::string> sections;
};

TEST(ManifestSplit, FramesDescriptionGapAndSections) {
  const std::string dvd = kDvd;
  const std::string rsm = kRsm;
  // The description ends two bytes before the second marker, whatever those bytes are: ABCD leaves
  // AB. With none, one or two bytes between the markers the length is held at zero instead of
  // going negative. Headers count only after the second marker, and a section runs to the next
  // exact header, a zero byte or the end. Rows with \0 need the s suffix, since a plain literal
  // would be cut at the zero byte.
  const SplitCase cases[] = {
      {"two sections", dvd + "Line 1\r\nLine 2\r\n" + dvd + "[Item]\r\nFile=a\r\n[Item]\r\nFile=b\r\n",
       kDvd, true, "Line 1\r\nLine 2", "", {"File=a\r\n", "File=b\r\n"}},
      {"plain flavour", rsm + "Notes\r\n" + rsm + "[Item]\r\nFile=a", kRsm, true, "Notes", "",
       {"File=a"}},
      {"last section runs to the end without a line end", dvd + "N\r\n" + dvd + "[Item]\r\nSize=5",
       kDvd, true, "N", "", {"Size=5"}},
      {"the gap keeps a signature line", dvd + "N\r\n" + dvd + "Signature=QUJD\r\n[Item]\r\nFile=a\r\n",
       kDvd, true, "N", "Signature=QUJD\r\n", {"File=a\r\n"}},
      {"no section: the gap runs to the end", dvd + "N\r\n" + dvd + "trailing", kDvd, true, "N",
       "trailing", {}},
      {"empty sections count", dvd + "N\r\n" + dvd + "[Item]\r\n[Item]\r\n", kDvd, true, "N", "",
       {"", ""}},
      {"a header inside the description is no section",
       dvd + "[Item]\r\nFile=x\r\n" + dvd + "[Item]\r\nFile=a\r\n", kDvd, true, "[Item]\r\nFile=x", "",
       {"File=a\r\n"}},
      {"lower-case header is not recognised",
       dvd + "N\r\n" + dvd + "[Item]\r\nFile=a\r\n[item]\r\nFile=b\r\n", kDvd, true, "N", "",
       {"File=a\r\n[item]\r\nFile=b\r\n"}},
      {"a header needs CR LF", dvd + "N\r\n" + dvd + "[Item]\nFile=a\r\n", kDvd, true, "N",
       "[Item]\nFile=a\r\n", {}},
      {"the description's own line end is not part of it", dvd + "A\r\n\r\n" + dvd, kDvd, true, "A\r\n",
       "", {}},
      {"any two bytes before the closing frame are dropped", dvd + "ABCD" + dvd, kDvd, true, "AB", "", {}},
      {"second marker right after the first: empty description", dvd + dvd + "[Item]\r\nFile=a", kDvd,
       true, "", "", {"File=a"}},
      {"second marker one byte later: empty description", dvd + "X" + dvd, kDvd, true, "", "", {}},
      {"second marker two bytes later: empty description", dvd + "\r\n" + dvd, kDvd, true, "", "", {}},
      {"three bytes leave one", dvd + "X\r\n" + dvd, kDvd, true, "X", "", {}},
      {"a zero byte ends the body", dvd + "N\r\n" + dvd + "[Item]\r\nFile=a\0[Item]\r\nFile=b\r\n"s,
       kDvd, true, "N", "", {"File=a"}},
      {"the other flavour's marker (plain body, DVD run)", rsm + "N\r\n" + rsm + "[Item]\r\nFile=a",
       kDvd, false, "", "", {}},
      {"the other flavour's marker (DVD body, plain run)", dvd + "N\r\n" + dvd + "[Item]\r\nFile=a",
       kRsm, false, "", "", {}},
      {"an HTML error page",
       "<html><head><title>404 Not Found</title></head><body>[Item]\r\nFile=a</body></html>", kDvd,
       false, "", "", {}},
      {"the marker must be at the first byte", "\r\n" + dvd + "N\r\n" + dvd, kDvd, false, "", "", {}},
      {"the marker compares case-sensitively", "@rsm-dvd update@\r\nN\r\n" + dvd, kDvd, false, "", "",
       {}},
      {"no closing frame", dvd + "N\r\n[Item]\r\nFile=a\r\n", kDvd, false, "", "", {}},
      {"a zero byte before the closing frame hides it", dvd + "N\0\r\n"s + dvd, kDvd, false, "", "", {}},
      {"shorter than the marker", "@RSM-DVD", kDvd, false, "", "", {}},
      {"empty body", "", kDvd, false, "", "", {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Split split = SplitText(c.body, c.marker);
    EXPECT_EQ(split.framed, c.framed);
    EXPECT_EQ(split.description, c.description);
    EXPECT_EQ(split.gap, c.gap);
    EXPECT_EQ(split.sections, c.sections);
  }
}

TEST(ManifestSplit, NeverReadsPastTheGivenLength) {
  const std::string text = kDvd + "N\r\n"s + kDvd + "[Item]\r\nFile=abc\r\n[Item]\r\nFile=def";
  // The second header is cut in the middle: the first section runs to the cut.
  const size_t cut = text.find("[Item]\r\nFile=def") + 5;
  const Split split = SplitText(text.substr(0, cut), kDvd);
  ASSERT_TRUE(split.framed);
  EXPECT_EQ(split.sections, (std::vector<std::string>{"File=abc\r\n[Item"}));
  // Cut inside the closing frame: not a manifest.
  EXPECT_FALSE(SplitText(text.substr(0, text.find(kDvd, 1) + 5), kDvd).framed);
}

// --- Reading a section --------------------------------------------------------------

struct ItemCase {
  const char* name;
  std::string section;
  std::string file;
  // May expect bytes that are no digest, because the reader takes whatever follows the key.
  std::string md5;
  int32_t size;
  int64_t version;
  // Empty unless the value has exactly 64 hex digits.
  std::string sha256;
  std::vector<std::string> comments;
};

// Exactly 32 digits in mixed case, so a reader that changed the case of the letters would fail the
// comparison.
const std::string kMd5 = "0123456789abcdefABCDEF0123456789";
const std::string kSha = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";

void ExpectItem(const ItemCase& c) {
  SCOPED_TRACE(c.name);
  const ManifestItem item = ReadText(c.section);
  EXPECT_EQ(std::string(item.file), c.file);
  EXPECT_EQ(std::string(item.md5), c.md5);
  EXPECT_EQ(item.size, c.size);
  EXPECT_EQ(item.version, c.version);
  EXPECT_EQ(std::string(item.sha256), c.sha256);
  EXPECT_EQ(item.comments, c.comments);
  // Both arrays need a zero after the full digest length, even when all 32 or 64 characters are in
  // use; the string comparisons above rely on it.
  EXPECT_EQ(item.md5[kMd5TextLength], '\0');
  EXPECT_EQ(item.sha256[kSha256TextLength], '\0');
}

TEST(ManifestItemRead, KeysInAnyOrderAndPlace) {
  const int64_t v1234 = PackVersion(1, 2, 3, 4);
  // Keys are found anywhere in the section, not just at line starts, so "Comment=see File=inner"
  // supplies the file name ahead of the later "File=outer". Comments go by line: a second Comment=
  // on the same line stays part of the text, and an empty comment is kept. A SHA256 of the wrong
  // length is dropped whole, not cut to size.
  const ItemCase cases[] = {
      {"usual order", "File=Language/English.ini\r\nMD5=" + kMd5 + "\r\nSize=1234\r\nVersion=1.2.3.4\r\n"
       "Comment=Fixed a typo\r\n", "Language/English.ini", kMd5, 1234, v1234, "", {"Fixed a typo"}},
      {"reverse order, no final line end", "Comment=Fixed\r\nVersion=1.2.3.4\r\nSize=1234\r\nMD5=" + kMd5 +
       "\r\nFile=a.dll", "a.dll", kMd5, 1234, v1234, "", {"Fixed"}},
      {"unknown keys and blank lines are ignored", "\r\nName=x\r\nFile=a\r\n\r\nColor=red\r\nSize=7\r\n",
       "a", "", 7, 0, "", {}},
      {"the first occurrence wins", "File=first\r\nFile=second\r\nSize=1\r\nSize=2\r\n", "first", "", 1,
       0, "", {}},
      {"a key is found even inside another line", "Comment=see File=inner\r\nFile=outer\r\n", "inner",
       "", 0, 0, "", {"see File=inner"}},
      {"keys are case-sensitive", "file=a\r\nSIZE=3\r\nversion=1.0\r\n", "", "", 0, 0, "", {}},
      {"repeated comments in order, one per line",
       "Comment=A\r\nFile=a\r\nComment=B\r\nComment=\r\nComment=C Comment=D\r\nComment=E",
       "a", "", 0, 0, "", {"A", "B", "", "C Comment=D", "E"}},
      {"SHA-256 of 64 hex digits", "File=a\r\nSHA256=" + kSha + "\r\n", "a", "", 0, 0, kSha, {}},
      {"SHA-256 of 63 digits counts as none", "File=a\r\nSHA256=" + kSha.substr(1) + "\r\n", "a", "", 0,
       0, "", {}},
      {"SHA-256 of 65 digits counts as none", "File=a\r\nSHA256=" + kSha + "0\r\n", "a", "", 0, 0, "",
       {}},
      {"SHA-256 with a non-hex digit counts as none",
       "File=a\r\nSHA256=" + kSha.substr(0, 63) + "g\r\n", "a", "", 0, 0, "", {}},
      {"empty section", "", "", "", 0, 0, "", {}},
  };
  for (const ItemCase& c : cases) ExpectItem(c);
}

TEST(ManifestItemRead, NumbersReadLikeAtoi) {
  // Parts are read as atoi would: leading blanks and a sign are taken and reading stops at the
  // first other character, so " 7x" is 7. The value ends with its line, though: "Size=" followed
  // by a line end and 42 gives 0, where atoi itself would skip the line end and return 42. Numbers
  // beyond 32 bits are clamped, a case atoi leaves undefined.
  const ItemCase cases[] = {
      {"no Version is version 0", "File=a\r\nSize=1\r\n", "a", "", 1, 0, "", {}},
      {"missing parts are 0", "Version=3.1", "", "", 0, PackVersion(3, 1, 0, 0), "", {}},
      {"a fifth part is ignored", "Version=1.2.3.4.5", "", "", 0, PackVersion(1, 2, 3, 4), "", {}},
      {"blanks before a part, junk after it", "Version= 7x. 8y.+9", "", "", 0, PackVersion(7, 8, 9, 0),
       "", {}},
      {"two dots in a row give a zero part", "Version=1..2", "", "", 0, PackVersion(1, 0, 2, 0), "", {}},
      {"no digits", "Version=beta", "", "", 0, 0, "", {}},
      {"a dot on a later line is not part of the value", "Version=1\r\nComment=2.5", "", "", 0,
       PackVersion(1, 0, 0, 0), "", {"2.5"}},
      {"a part above 16 bits spills as packed", "Version=1.70000", "", "", 0, PackVersion(1, 70000, 0, 0),
       "", {}},
      {"negative size", "Size=-5", "", "", -5, 0, "", {}},
      {"plus sign and trailing text", "Size= +12 bytes", "", "", 12, 0, "", {}},
      {"empty size", "Size=\r\n42", "", "", 0, 0, "", {}},
      {"largest size", "Size=2147483647", "", "", INT32_MAX, 0, "", {}},
      {"smallest size", "Size=-2147483648", "", "", INT32_MIN, 0, "", {}},
      {"too large is clamped", "Size=99999999999999999999", "", "", INT32_MAX, 0, "", {}},
      {"too small is clamped", "Size=-99999999999999999999", "", "", INT32_MIN, 0, "", {}},
      {"a clamped version part", "Version=99999999999.1", "", "", 0, PackVersion(INT32_MAX, 1, 0, 0), "",
       {}},
  };
  // The expected versions come from PackVersion, so a part such as 70000, too big for 16 bits,
  // must end up exactly as that function packs it.
  for (const ItemCase& c : cases) ExpectItem(c);
}

TEST(ManifestItemRead, DigestIsTheNext32Bytes) {
  // The 32 bytes after the key are taken without regard to line ends or hex digits. In the short
  // row "abc" and its CR LF make 5 bytes, the Size line brings it to 13, the Version line to 30,
  // and "Fi" to 32. File is still found as "a" because taking the digest does not use up the
  // bytes. The end of the section or a zero byte cuts the copy short.
  const ItemCase cases[] = {
      {"32 digits", "MD5=" + kMd5 + "\r\nSize=1", "", kMd5, 1, 0, "", {}},
      {"a longer value is cut to 32", "MD5=" + kMd5 + "ffff\r\n", "", kMd5, 0, 0, "", {}},
      {"a short value brings the following bytes along", "MD5=abc\r\nSize=1\r\nVersion=2.0.0.0\r\nFile=a",
       "a", "abc\r\nSize=1\r\nVersion=2.0.0.0\r\nFi", 1, PackVersion(2, 0, 0, 0), "", {}},
      {"at the end of the section the rest is zero", "File=a\r\nMD5=abc", "a", "abc", 0, 0, "", {}},
      {"an empty value at the end is no digest", "File=a\r\nMD5=", "a", "", 0, 0, "", {}},
      {"no key, no digest", "File=a\r\n", "a", "", 0, 0, "", {}},
  };
  for (const ItemCase& c : cases) ExpectItem(c);
}

TEST(ManifestItemRead, FileValueLimitsAndZeroBytes) {
  // One byte of the record is kept for the terminator, so this is the longest value that fits. A
  // longer one leaves file empty rather than shortened, as a cut path would name a different file.
  const std::string longest(kPathSize - 1, 'x');
  const ItemCase cases[] = {
      {"missing File", "Size=1\r\n", "", "", 1, 0, "", {}},
      {"empty File", "File=\r\nSize=1\r\n", "", "", 1, 0, "", {}},
      {"File at the section's end without a value", "Size=1\r\nFile=", "", "", 1, 0, "", {}},
      {"the longest value the record holds", "File=" + longest + "\r\n", longest, "", 0, 0, "", {}},
      {"one more is left empty", "File=" + longest + "y\r\n", "", "", 0, 0, "", {}},
      {"a zero byte ends the section", "File=ab\0cd\r\nSize=1\r\n"s, "ab", "", 0, 0, "", {}},
      {"keys after a zero byte are not found", "File=a\r\n\0Size=1\r\nComment=x"s, "a", "", 0, 0, "", {}},
      {"a digest stops at a zero byte", "MD5=abc\0def"s, "", "abc", 0, 0, "", {}},
  };
  for (const ItemCase& c : cases) ExpectItem(c);

  ManifestItem item;
  // True means that a File value was stored. An empty value and one too long for the record both
  // return false.
  EXPECT_TRUE(ReadManifestItem("File=a", 6, item));
  EXPECT_FALSE(ReadManifestItem("File=\r\n", 7, item));
  // The length is 5 bytes of key plus kPathSize of value, one more than fits beside the
  // terminator.
  EXPECT_FALSE(ReadManifestItem(("File=" + longest + "y").c_str(), 5 + kPathSize, item));
  // A second read starts from an empty record.
  ReadManifestItem("File=a\r\nComment=x\r\nMD5=abc", 26, item);
  ReadManifestItem("Size=3", 6, item);
  EXPECT_EQ(item.file[0], '\0');
  EXPECT_EQ(item.md5[0], '\0');
  EXPECT_TRUE(item.comments.empty());
}

// --- Which File values are kept -----------------------------------------------------

TEST(ManifestFileValue, SafeRelativeNamesAreAccepted) {
  // Near misses of the refused names. COM10, LPT and NULL.txt are not device names, and B4 is not
  // one of the superscript digits B9, B2 and B3 that count like 1, 2 and 3. A staging folder name
  // matters only as a whole first segment, so dvdx/a and Plugins/rsm/x.dll pass. The names with a
  // tilde depart from the 8.3 alias shape: nine characters before the dot, a leading tilde, or a
  // four-letter extension.
  const char* const safe[] = {
      "a",           "Reelsmith.exe", "Language/English.ini", "Language\\English.ini", "sub/dir\\file.dll",
      "a..b",        " lead",         "dvd.txt",              "Plugins/rsm/x.dll",     "dvdx/a",
      "long~name.txt", "~x.txt",      "a~b.text",             "a/b.c/@update@",
      "console.txt", "auxiliary.ini", "nul_x",                "COM10",                 "LPT",
      "COMA",        "CONIN",         "NULL.txt",             "\xC4nderungen.txt",     "com\xB4",
  };
  for (const char* value : safe) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(IsSafeFileValue(value));
  }
}

TEST(ManifestFileValue, HostileNamesAreRefused) {
  // Both kinds of slash separate segments, and a bad segment is refused in the middle or at the
  // end as well as at the front. Windows strips trailing dots and spaces from names, so "name."
  // would open "name".
  const char* const hostile[] = {
      // empty, absolute, drive letters, UNC
      "", "/Windows/x.dll", "\\Windows\\x.dll", "C:/x", "c:x", "C:\\x", "\\\\server\\share\\x",
      "//server/share/x", "\\\\?\\C:\\x", "\\\\.\\PhysicalDrive0",
      // ".." and other dot-only segments, trailing dots and spaces
      "..", "../x", "..\\x", "a/../b", "a\\..\\..\\b", "a/..", ".", "./x", "a/./b", "...", "a/.../b",
      ".. /x", "..  ", "a/.. ", "name.", "name ", "dir./x",
      // empty segments
      "a//b", "a\\\\b", "a/", "a\\",
      // ":" anywhere: drives, alternate data streams
      "a:b", "file.txt:stream", "file.txt::$DATA", "dir/x:",
      // reserved devices in any segment, any case, with extensions, dots or spaces
      "CON", "con", "Prn", "aux", "NUL", "nul.txt", "nul.tar.gz", "NUL .txt", "a/NUL", "con/x.dll",
      "a\\aux.ini\\b", "COM1", "com9.dll", "COM0", "LPT1", "lpt9.txt", "LPT0", "Com\xB9", "lpt\xB2.x",
      "COM\xB3", "CONIN$", "conout$.log",
      // control characters and characters no Windows name holds
      "a\tb", "a\nb", "a\rb", "\x01", "a\x1F", "a?b", "a*b", "a<b", "a>b", "a|b", "a\"b",
      // names the installer would skip, misplace or resolve to another file: a leading
      // dot, a top-level staging folder, the completion marker, 8.3 short aliases
      ".hidden", "..x", "a/.config", "rsm/x.dll", "DVD\\x", "Rsm", "@update@.log",
      "Plugins/@UPDATE@.LOG", "PATC~XQN.EXE", "Plugins/REELSM~1.DLL", "AB~1", "dir~2/x",
  };
  for (const char* value : hostile) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(IsSafeFileValue(value));
  }
  EXPECT_FALSE(IsSafeFileValue(nullptr));
}

TEST(ManifestFileValue, AddressAndPathsMustFit) {
  // Address: base + word + "/" + value <= 255. Paths: folder + "\" [+ word + "\"] + value <= 259.
  struct Case {
    const char* name;
    ManifestPlaces places;
    size_t longest;  // the longest value that fits
  };
  // The three numbers are the lengths of the address base, the word and the folder. In the first
  // row the address uses 200 + 3 + 1 = 204 and leaves 51, while the path uses 10 + 1 + 3 + 1 = 15
  // and leaves 244, so the address decides. In the second row the path leaves 54 against 231 for
  // the address.
  const Case cases[] = {
      {"the address binds", {200, 3, 10}, 255 - 204},
      {"the staged path binds", {20, 3, 200}, 259 - 205},
      {"the default places", {34, 3, 26}, 255 - 38},
      {"no room at all", {300, 3, 10}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero marks the row where not even one character fits, so there is no passing length to try.
    if (c.longest > 0) {
      EXPECT_TRUE(FileValueFits(c.longest, c.places));
      const std::string fits(c.longest, 'f');
      EXPECT_TRUE(IsAcceptedFileValue(fits.c_str(), c.places));
    }
    EXPECT_FALSE(FileValueFits(c.longest + 1, c.places));
    // A run of plain letters breaks no naming rule, so length alone decides the outcome.
    const std::string tooLong(c.longest + 1, 'f');
    EXPECT_FALSE(IsAcceptedFileValue(tooLong.c_str(), c.places));
  }
  const ManifestPlaces places = {34, 3, 26};
  EXPECT_FALSE(IsAcceptedFileValue("", places));
  EXPECT_FALSE(IsAcceptedFileValue(nullptr, places));
  EXPECT_FALSE(IsAcceptedFileValue("../Reelsmith.exe", places));
  // As the first segment dvd is refused; the same name further down, as in the next line, is an
  // ordinary folder.
  EXPECT_FALSE(IsAcceptedFileValue("dvd/Reelsmith.exe", places));
  EXPECT_TRUE(IsAcceptedFileValue("Plugins/dvd/Reelsmith.exe", places));
}

TEST(ManifestFileValue, LongValuesFromAManifestAreDiscarded) {
  const ManifestPlaces places = {34, 3, 26};
  // 217 characters, the most these places allow: 34 + 3 + 1 + 217 = 255. The next value is one
  // over that limit, and the third does not even fit the record.
  const std::string fits(255 - 38, 'a');
  const std::string overAddress(255 - 37, 'a');
  const std::string overRecord(kPathSize + 100, 'a');
  const std::string text = kDvd + "N\r\n"s + kDvd + "[Item]\r\nFile=" + fits + "\r\n[Item]\r\nFile=" +
                           overAddress + "\r\n[Item]\r\nFile=" + overRecord + "\r\n";
  const Body body(text);
  ManifestLayout layout;
  ASSERT_TRUE(SplitManifest(body.data(), body.length(), kDvd, layout));
  ASSERT_EQ(layout.sections.size(), 3u);
  std::vector<bool> accepted;
  for (const auto& section : layout.sections) {
    ManifestItem item;
    ReadManifestItem(section.first, section.second, item);
    // The read result is not needed here: a value too long for the record leaves file empty, and
    // an empty value is refused by this call.
    accepted.push_back(IsAcceptedFileValue(item.file, places));
  }
  EXPECT_EQ(accepted, (std::vector<bool>{true, false, false}));
}

// --- Release notes ------------------------------------------------------------------

ManifestItem WithComments(std::vector<std::string> comments) {
  ManifestItem item;
  std::strcpy(item.file, "a");
  item.comments = std::move(comments);
  return item;
}

TEST(ManifestReleaseNotes, CommentsAreNumberedAcrossEntries) {
  const ManifestItem first = WithComments({"A", "B"});
  const ManifestItem none = WithComments({});
  const ManifestItem third = WithComments({"C"});
  const ManifestItem empty = WithComments({""});
  const std::string description = "Release 2\r\nThanks";
  struct Case {
    const char* name;
    std::vector<const ManifestItem*> kept;
    std::string notes;
  };
  // The description gets a line end, then each comment takes the next number. Counting carries on
  // from one entry to the next, so C in the third entry becomes 3. An entry without comments uses
  // up no number, but an empty comment does.
  const Case cases[] = {
      {"1. A / 2. B / 3. C", {&first, &none, &third},
       "Release 2\r\nThanks\r\n1. A\r\n2. B\r\n3. C\r\n"},
      {"no comments at all", {&none}, "Release 2\r\nThanks\r\n"},
      {"nothing kept", {}, "Release 2\r\nThanks\r\n"},
      {"an empty comment still takes a number", {&empty, &third},
       "Release 2\r\nThanks\r\n1. \r\n2. C\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildReleaseNotes(description.data(), description.size(), c.kept), c.notes);
  }
  // The description goes in with a length, so 0 drops its text but keeps the line end after it.
  EXPECT_EQ(BuildReleaseNotes(description.data(), 0, {&third}), "\r\n1. C\r\n");
}

TEST(ManifestReleaseNotes, FromAWholeManifest) {
  const std::string text = kRsm + "What's new\r\n"s + kRsm +
                           "[Item]\r\nFile=a.dll\r\nComment=A\r\nComment=B\r\n"
                           "[Item]\r\nFile=b.ini\r\n"
                           "[item]\r\nFile=hidden\r\nComment=lost\r\n"
                           "[Item]\r\nComment=no file\r\n"
                           "[Item]\r\nComment=C\r\nFile=c.chm";
  const Body body(text);
  ManifestLayout layout;
  ASSERT_TRUE(SplitManifest(body.data(), body.length(), kRsm, layout));
  // Sized once up front, because kept stores addresses of these elements and growing the vector
  // could invalidate them.
  std::vector<ManifestItem> items(layout.sections.size());
  std::vector<const ManifestItem*> kept;
  for (size_t i = 0; i < items.size(); ++i) {
    // A section without a File value is left out together with its comments, so "no file" takes no
    // number in the notes.
    if (ReadManifestItem(layout.sections[i].first, layout.sections[i].second, items[i])) {
      kept.push_back(&items[i]);
    }
  }
  // The lower-case header belongs to the second section, whose first File= wins
  // while its comment is still the section's own.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(std::string(kept[1]->file), "b.ini");
  EXPECT_EQ(BuildReleaseNotes(layout.description, layout.descriptionLength, kept),
            "What's new\r\n1. A\r\n2. B\r\n3. lost\r\n4. C\r\n");
}

// --- Writing ------------------------------------------------------------------------

ManifestItem MakeItem(const char* file, const std::string& md5, int32_t size, int64_t version,
                      const std::string& sha256, std::vector<std::string> comments) {
  ManifestItem item;
  // strcpy has no bound, so the texts given here must fit the record's arrays. An empty digest
  // text stands for no digest.
  std::strcpy(item.file, file);
  std::strcpy(item.md5, md5.c_str());
  item.size = size;
  item.version = version;
  std::strcpy(item.sha256, sha256.c_str());
  item.comments = std::move(comments);
  return item;
}

TEST(ManifestWrite, ExactText) {
  // The second record has no digests and no comments, so those lines are left out, while Size and
  // Version are written even when they are zero.
  const std::vector<ManifestItem> items = {
      MakeItem("Language/English.ini", kMd5, 1234, PackVersion(1, 2, 3, 4), kSha, {"A", "B"}),
      MakeItem("Reelsmith.exe", "", 0, 0, "", {}),
  };
  EXPECT_EQ(WriteManifest(kDvd, "Notes", items, "Signature=QUJD\r\n"),
            kDvd + "Notes\r\n"s + kDvd + "Signature=QUJD\r\n"
            "[Item]\r\nFile=Language/English.ini\r\nMD5=" + kMd5 + "\r\nSHA256=" + kSha +
            "\r\nSize=1234\r\nVersion=1.2.3.4\r\nComment=A\r\nComment=B\r\n"
            "[Item]\r\nFile=Reelsmith.exe\r\nSize=0\r\nVersion=0.0.0.0\r\n");
}

TEST(ManifestWrite, ReadsBackAsWritten) {
  struct Case {
    const char* name;
    const char* marker;
    std::string description;
    std::string gap;
    std::vector<ManifestItem> items;
  };
  // A version of -1 has all four 16-bit parts at 65535, which also exercises the sign bit. In the
  // last row the comments contain keys and still read back unchanged: the writer puts comments
  // after the real File, MD5, SHA256, Size and Version lines, and the first occurrence of a key
  // wins.
  const Case cases[] = {
      {"no items, empty description", kRsm, "", "", {}},
      {"multi-line description and a gap line", kDvd, "Line 1\r\n\r\nLine 3", "Signature=QUJD\r\n",
       {MakeItem("a/b\\c.dll", kMd5, 7, PackVersion(2, 0, 0, 17), kSha, {"x", "", "y=z"})}},
      {"extreme numbers", kRsm, "N", "",
       {MakeItem("a", "", INT32_MIN, PackVersion(65535, 0, 1, 2), "", {}),
        MakeItem("b", kMd5, INT32_MAX, -1, "", {"[item]"})}},
      {"keys later in the section may appear in comments", kRsm, "N", "",
       {MakeItem("a", kMd5, 1, 1, kSha, {"File=x", "Size=9", "Version=9", "MD5=no"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = WriteManifest(c.marker, c.description, c.items, c.gap);
    ASSERT_FALSE(text.empty());
    const Split split = SplitText(text, c.marker);
    ASSERT_TRUE(split.framed);
    EXPECT_EQ(split.description, c.description);
    EXPECT_EQ(split.gap, c.gap);
    // Fatal, because the loop below uses the item count to index the sections.
    ASSERT_EQ(split.sections.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      const ManifestItem read = ReadText(split.sections[i]);
      EXPECT_STREQ(read.file, c.items[i].file);
      EXPECT_STREQ(read.md5, c.items[i].md5);
      EXPECT_STREQ(read.sha256, c.items[i].sha256);
      EXPECT_EQ(read.size, c.items[i].size);
      EXPECT_EQ(read.version, c.items[i].version);
      EXPECT_EQ(read.comments, c.items[i].comments);
    }
  }
}

TEST(ManifestWrite, RefusesWhatWouldNotReadBack) {
  const ManifestItem good = MakeItem("a.dll", kMd5, 1, 1, kSha, {"ok"});
  // Puts the changed record second, after a good one, so a writer that checked just the first
  // record would fail. The lambdas passed in capture nothing, which lets them convert to a plain
  // function pointer.
  auto with = [&good](void (*change)(ManifestItem&)) {
    ManifestItem item = good;
    change(item);
    return std::vector<ManifestItem>{good, item};
  };
  struct Case {
    const char* name;
    const char* marker;
    std::string description;
    std::string gap;
    std::vector<ManifestItem> items;
  };
  // Several rows would read back as something else. With the file "aSize=9" the File line comes
  // first, so its Size=9 would win over the real Size=1. The comment "MD5=x" would supply a digest
  // to a record that has none. "A @RSM-DVD Update@" gains the CR LF written after it, which
  // completes a marker and would end the description early.
  const Case cases[] = {
      {"unsafe File", kDvd, "N", "", with([](ManifestItem& i) { std::strcpy(i.file, "../x.dll"); })},
      {"empty File", kDvd, "N", "", with([](ManifestItem& i) { i.file[0] = '\0'; })},
      {"short MD5", kDvd, "N", "", with([](ManifestItem& i) { std::strcpy(i.md5, "abc"); })},
      {"non-hex MD5", kDvd, "N", "", with([](ManifestItem& i) { i.md5[5] = 'x'; })},
      {"short SHA-256", kDvd, "N", "", with([](ManifestItem& i) { i.sha256[63] = '\0'; })},
      {"line break in a comment", kDvd, "N", "", with([](ManifestItem& i) { i.comments = {"a\r\nb"}; })},
      {"MD5 key in a comment without a digest", kDvd, "N", "", with([](ManifestItem& i) {
         i.md5[0] = '\0';
         i.comments = {"MD5=x"};
       })},
      {"a key inside the File value", kDvd, "N", "",
       with([](ManifestItem& i) { std::strcpy(i.file, "aSize=9"); })},
      {"the marker inside the description", kDvd, "A\r\n@RSM-DVD Update@\r\nB", "", {good}},
      {"the marker completed by the description's line end", kDvd, "A @RSM-DVD Update@", "", {good}},
      {"a section header in the gap line", kDvd, "N", "[Item]\r\n", {good}},
      {"a zero byte in the description", kDvd, "A\0B"s, "", {good}},
      {"an empty marker", "", "N", "", {good}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A refusal yields an empty string, never the part written so far.
    EXPECT_EQ(WriteManifest(c.marker, c.description, c.items, c.gap), "");
  }
  // The unchanged record passes, even listed twice, so the refusals above come from the changes
  // made in each row.
  EXPECT_NE(WriteManifest(kDvd, "N", {good, good}, ""), "");
}

}  // namespace
