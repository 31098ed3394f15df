/*
 * Tests how a packed 64-bit version is read from the bytes of text files, help files and PE
 * modules. The path selects the probe, the probe locates a version text in the bytes, and its
 * parts are packed into one number; 0 stands for no version. The tests follow that path upwards:
 * packing and parsing first, then the choice of probe, then the probes on bytes built in memory,
 * and last the module reader on fixture DLLs read from disk. Where bounds matter, the input goes
 * through ExactCopy.
 */
#include "updater/engine/VersionProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace patchling;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// UTF-16LE bytes of an ASCII text.
Bytes Utf16Bytes(const std::string& text) {
  Bytes bytes;
  for (char c : text) {
    bytes.push_back(static_cast<unsigned char>(c));
    bytes.push_back(0);
  }
  return bytes;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A heap block of exactly the given bytes, so that AddressSanitizer reports any read
// past the end.
struct ExactCopy {
  // Takes the first length bytes, which is how the truncation test cuts a module short. length
  // must not exceed bytes.size(), since it is not checked.
  explicit ExactCopy(const Bytes& bytes, size_t length)
      : data(new unsigned char[length ? length : 1]), size(length) {
    // An empty vector may return a null data(), which memcpy must not be given even for a length
    // of 0.
    if (length) std::memcpy(data.get(), bytes.data(), length);
  }
  explicit ExactCopy(const Bytes& bytes) : ExactCopy(bytes, bytes.size()) {}
  std::unique_ptr<unsigned char[]> data;
  size_t size;
};

int64_t Parse(const std::u16string& text) { return ParseVersionText(text.c_str()); }

// For failure messages: the text with non-ASCII characters as '?'.
std::string Narrow(const char16_t* text) {
  std::string narrow;
  for (; *text; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

// ---- Packed versions and the text parser ----------------------------------------------

TEST(PackVersion, PlacesPartsAndSpillsWithoutMasking) {
  // Parts are widened with their sign, shifted by 48, 32, 16 and 0 bits and combined with OR, not
  // added. For 5.-1 the ones of -1, shifted by 32, cover the 5 and give 0xFFFFFFFF00000000; a sum
  // would give 0x0004FFFF00000000.
  struct Case {
    int32_t a, b, c, d;
    uint64_t packed;
  } cases[] = {
      {1, 2, 3, 4, 0x0001000200030004u},
      {0, 0, 0, 0, 0},
      {65535, 0, 0, 1, 0xFFFF000000000001u},
      {0, 0, 70000, 0, 0x0000000111700000u},      // 70000 = 0x11170: bit 32 is set
      {0, 0, 0, -1, 0xFFFFFFFFFFFFFFFFu},         // sign-extended into every part
      {5, -1, 0, 0, 0xFFFFFFFF00000000u},
      {0x7FFFFFFF, 0, 0, 0, 0xFFFF000000000000u}, // only the low 16 bits stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackVersion(c.a, c.b, c.c, c.d), static_cast<int64_t>(c.packed))
        << c.a << "." << c.b << "." << c.c << "." << c.d;
  }
  // Compared as signed numbers: a later major version is greater whatever follows.
  EXPECT_GT(PackVersion(2, 0, 0, 0), PackVersion(1, 65535, 65535, 65535));
  // As 0 stands for no version, even the lowest version has to compare greater than it.
  EXPECT_GT(PackVersion(0, 0, 0, 1), 0);
}

TEST(ParseVersionText, ReadsUpToFourPartsSeparatedByCommasOrDots) {
  // Parts that are left out count as 0, whether at the end or between two separators, and a fifth
  // part is dropped. In "1.2.70000.4" the third part, 0x11170, is too wide for 16 bits: its top
  // bit lands in the second part and turns 2 into 3, giving 0x0001000311700004.
  struct Case {
    const char16_t* text;
    uint64_t packed;
  } cases[] = {
      {u"1.2.3.4", 0x0001000200030004u},
      {u"1, 2, 3, 4", 0x0001000200030004u},
      {u"1,2.3,4", 0x0001000200030004u},
      {u"3.0.1", 0x0003000000010000u},
      {u"7", 0x0007000000000000u},
      {u"", 0},
      {u"abc", 0},
      {u"  \t7.\r\n 8", 0x0007000800000000u},
      {u"+5.-1", 0xFFFFFFFF00000000u},  // -1 in the second place fills the parts above
      {u"+5.+6", 0x0005000600000000u},
      {u"1.2.70000.4", 0x0001000311700004u},
      {u"1.2.3.4.5", 0x0001000200030004u},
      {u"1..3", 0x0001000000030000u},
      {u"12abc.5", 0x000C000500000000u},  // the rest of a part up to the separator is skipped
      {u"1 2.3", 0x0001000300000000u},
      {u"- 5.6", 0x0000000600000000u},    // a sign must be followed by the digits
      {u"1.2.3.4)", 0x0001000200030004u},
      {u"\uFF11.2", 0x0000000200000000u},  // only ASCII digits are digits
      {u"0.0.0.000000000000000000000007", 7u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseVersionText(c.text), static_cast<int64_t>(c.packed)) << Narrow(c.text);
  }
  // Null is read like an empty text.
  EXPECT_EQ(ParseVersionText(nullptr), 0);
}

// Clamping keeps a large positive part positive. If 2147483648 wrapped to a negative 32-bit number
// instead, its sign extension would fill the three parts above it with ones. The lower limit does
// extend that way: -2147483648 becomes 0xFFFFFFFF80000000.
TEST(ParseVersionText, ClampsPartsOutsideThe32BitRange) {
  struct Case {
    const char16_t* text;
    uint64_t packed;
  } cases[] = {
      {u"0.0.0.2147483647", 0x7FFFFFFFu},
      {u"0.0.0.2147483648", 0x7FFFFFFFu},
      {u"0.0.0.99999999999999999999999", 0x7FFFFFFFu},
      {u"0.0.0.-2147483648", 0xFFFFFFFF80000000u},
      {u"0.0.0.-99999999999999999999999", 0xFFFFFFFF80000000u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(c.text), static_cast<int64_t>(c.packed)) << Narrow(c.text);
  }
}

TEST(ParseVersionText, LengthBoundedTextEndsAtItsLength) {
  const char16_t text[] = {u'1', u'.', u'2', u'.', u'3'};  // no terminator
  EXPECT_EQ(ParseVersionText(text, 5), PackVersion(1, 2, 3, 0));
  EXPECT_EQ(ParseVersionText(text, 3), PackVersion(1, 2, 0, 0));
  EXPECT_EQ(ParseVersionText(text, 2), PackVersion(1, 0, 0, 0));
  EXPECT_EQ(ParseVersionText(text, 0), 0);
  // The length is only an upper limit: the zero after "4.5" ends the text first. That zero must be
  // honoured here, because 10 is more than the literal holds. The literal is split because "\06"
  // in one piece would be read as a single octal escape.
  EXPECT_EQ(ParseVersionText(u"4.5\0" u"6", 10), PackVersion(4, 5, 0, 0));
}

// ---- Choosing the probe -----------------------------------------------------------

TEST(ProbeKindForPath, UsesTheTextFromTheLastDotIgnoringCase) {
  // For "Configs.ini\file" the last dot belongs to the directory, and the text from it,
  // ".ini\file", is not ".ini", so the path needs no splitting at backslashes. A name without a
  // dot still gets the resource probe; None is left to the empty and the null path.
  struct Case {
    const char* path;
    VersionProbeKind kind;
  } cases[] = {
      {"C:\\Reelsmith\\Configs\\settings.ini", VersionProbeKind::Text},
      {"C:\\Reelsmith\\Configs\\SETTINGS.INI", VersionProbeKind::Text},
      {"a.Ini", VersionProbeKind::Text},
      {".ini", VersionProbeKind::Text},
      {"Help\\Reelsmith.CHM", VersionProbeKind::Help},
      {"Reelsmith.exe", VersionProbeKind::Resource},
      {"DiscWright.dll", VersionProbeKind::Resource},
      {"README", VersionProbeKind::Resource},
      {"old.ini.bak", VersionProbeKind::Resource},
      {"a.inix", VersionProbeKind::Resource},
      {"a.in", VersionProbeKind::Resource},
      {"Configs.ini\\file", VersionProbeKind::Resource},
      {"", VersionProbeKind::None},
      {nullptr, VersionProbeKind::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProbeKindForPath(c.path), c.kind) << (c.path ? c.path : "(null)");
  }
}

// ---- Text probe (.ini) ---------------------------------------------------------------

// `count` characters of filler, so that what follows starts at a chosen position.
std::string Filler(size_t count) { return std::string(count, ';'); }

// The key is found in the middle of a line too, which lets the filler stand right before it. With
// 81 bytes of filler and 8 of "version=", the value starts at byte 89 and has 7 bytes left up to
// byte 95: "12.34.5", or 0x000C, 0x0022 and 0x0005. With 90 bytes of filler just "versio" fits, so
// no key is found.
TEST(TextProbe, FindsTheVersionLineInTheFirst96AnsiBytes) {
  struct Case {
    const char* name;
    Bytes file;
    uint64_t packed;
  } cases[] = {
      {"plain", AsBytes("[Update]\r\nversion=1.2.3.4\r\nname=x\r\n"), 0x0001000200030004u},
      {"commas", AsBytes("version=2, 5, 0, 11\r\n"), 0x000200050000000Bu},
      {"case matters", AsBytes("Version=1.2.3.4\r\n"), 0},
      {"no line", AsBytes("[Update]\r\nname=x\r\n"), 0},
      {"empty", Bytes(), 0},
      // The value is cut at byte 96: "12.34.5" of "12.34.56.78" remain.
      {"value cut at 96", AsBytes(Filler(81) + "version=12.34.56.78\r\n"), 0x000C002200050000u},
      {"line after 96", AsBytes(Filler(96) + "version=1.2.3.4\r\n"), 0},
      {"key cut at 96", AsBytes(Filler(90) + "version=1.2.3.4\r\n"), 0},
      // The text ends at the first zero byte.
      {"zero before", AsBytes(std::string("x\0version=1.2.3.4", 18)), 0},
      {"high bytes", AsBytes("\xE9\xFF\x80=\r\nversion=3.1\r\n"), 0x0003000100000000u},
  };
  for (const Case& c : cases) {
    ExactCopy file(c.file);
    // The null argument stands for no conversion function; ASCII digits and separators are read
    // without one.
    EXPECT_EQ(ProbeTextVersion(file.data.get(), file.size, nullptr), static_cast<int64_t>(c.packed))
        << c.name;
  }
}

TEST(TextProbe, Utf16FileIsSearchedInItsFirst48CharactersMarkIncluded) {
  // These two bytes at the start make a file UTF-16. The window is 48 characters, the same 96
  // bytes as for ANSI text, and the mark uses up one of them. The big-endian case keeps its
  // characters in little-endian order, so that its mark is the one thing wrong with it.
  const Bytes mark = {0xFF, 0xFE};
  struct Case {
    const char* name;
    Bytes file;
    uint64_t packed;
  } cases[] = {
      {"plain", Concat(mark, Utf16Bytes("[Update]\r\nversion=1.2.3.4\r\n")), 0x0001000200030004u},
      // Characters 0 (the mark) to 47: the key at 35..42, "5.6.7" at 43..47.
      {"value cut at 48", Concat(mark, Utf16Bytes(Filler(34) + "version=5.6.7.8")),
       0x0005000600070000u},
      {"key cut at 48", Concat(mark, Utf16Bytes(Filler(42) + "version=1.2.3.4")), 0},
      {"line after 48", Concat(mark, Utf16Bytes(Filler(47) + "version=1.2.3.4")), 0},
      // Without the mark, UTF-16 is read as ANSI text that ends after its first letter.
      {"no mark", Utf16Bytes("version=1.2.3.4"), 0},
      {"big endian mark", Concat({0xFE, 0xFF}, Utf16Bytes("version=1.2.3.4")), 0},
  };
  for (const Case& c : cases) {
    ExactCopy file(c.file);
    EXPECT_EQ(ProbeTextVersion(file.data.get(), file.size, nullptr), static_cast<int64_t>(c.packed))
        << c.name;
  }
}

// Records what the probe hands to the code-page conversion.
struct ConversionLog {
  // Convert is a static function without an object to write to, so its log is static as well. A
  // further call overwrites what the previous one left.
  static std::string input;
  static size_t capacity;
  // The text is bounded by count, not by a terminator. At most room characters are written, no
  // terminator is added, and the return value is the number written.
  static size_t Convert(const char* text, size_t count, char16_t* out, size_t room) {
    input.assign(text, count);
    capacity = room;
    // A code page in which '#' is written for the separator '.'.
    size_t n = 0;
    for (; n < count && n < room; ++n) out[n] = text[n] == '#' ? u'.' : static_cast<char16_t>(text[n]);
    return n;
  }
};
std::string ConversionLog::input;
size_t ConversionLog::capacity;

TEST(TextProbe, ConvertsAnsiTextThroughTheGivenCodePage) {
  // 23 counts the 15 characters of the line, its line end, the inner zero, "tail" and the
  // literal's own terminator. Without the count the string would stop at the inner zero, and the
  // test could not show that "tail" is held back from the conversion.
  Bytes file = AsBytes(std::string("version=4#3#2#1\r\n\0tail", 23));
  ASSERT_EQ(ProbeTextVersion(file.data(), file.size(), ConversionLog::Convert),
            PackVersion(4, 3, 2, 1));
  EXPECT_EQ(ConversionLog::input, "version=4#3#2#1\r\n");  // up to the first zero byte
  EXPECT_EQ(ConversionLog::capacity, 128u);
}

TEST(TextProbe, SettingsIniInCapitalsUsesTheTextProbe) {
  Bytes file = AsBytes("[Patchling]\r\nversion=1.0.2.0\r\n");
  EXPECT_EQ(ProbeVersionOfFile("C:\\Reelsmith\\Configs\\SETTINGS.INI", file.data(), file.size(),
                               nullptr),
            PackVersion(1, 0, 2, 0));
  // The same bytes under another extension go to the module reader and give nothing.
  EXPECT_EQ(ProbeVersionOfFile("C:\\Reelsmith\\Configs\\SETTINGS.TXT", file.data(), file.size(),
                               nullptr),
            0);
}

// ---- Help-file probe (.chm) -----------------------------------------------------------

// A file of `size` bytes with `text` written at `offset`.
Bytes FileWith(size_t size, size_t offset, const std::string& text) {
  // Text that would run past the end is cut off and the size stays as asked. The filler 'x' is
  // neither digit, separator nor zero, so behind a value it is skipped like other trailing
  // characters.
  Bytes file(size, 'x');
  for (size_t i = 0; i < text.size() && offset + i < size; ++i) file[offset + i] = text[i];
  return file;
}

// A start is tried only if the 9 bytes of the marker and at least one byte of value fit in the
// 512-byte window. The last start is thus 512 - 10 = 502, which is file byte 758. The marker then
// fills bytes 758 to 766 and leaves byte 767 for the value, so "98.7" is read as 9.
TEST(HelpProbe, FindsTheMarkerOnlyWithinBytes256To767) {
  struct Case {
    const char* name;
    Bytes file;
    uint64_t packed;
  } cases[] = {
      {"at 256", FileWith(2048, 256, "@version@1.2.3.4;"), 0x0001000200030004u},
      {"at 600", FileWith(2048, 600, "@version@2, 5, 0, 11;"), 0x000200050000000Bu},
      {"before 256", FileWith(2048, 100, "@version@1.2.3.4;"), 0},
      {"across 256", FileWith(2048, 255, "@version@1.2.3.4;"), 0},
      // The last start tried is 502 bytes into the window: the marker ends at byte 766
      // and only the first digit of its value was read.
      {"ends at 766", FileWith(2048, 758, "@version@98.7;"), 0x0009000000000000u},
      {"ends at 767", FileWith(2048, 759, "@version@1.2;"), 0},
      {"across 768", FileWith(2048, 762, "@version@1.2;"), 0},
      {"after 767", FileWith(2048, 800, "@version@1.2;"), 0},
      {"first counts", FileWith(2048, 300, "@version@1.1" + Filler(20) + "@version@2.2"),
       0x0001000100000000u},
      // 24 bytes of value: "1.2." of twenty blanks and "1.2.3".
      {"24-byte value", FileWith(2048, 300, "@version@                    1.2.3"),
       0x0001000200000000u},
      {"no marker", FileWith(2048, 300, "@Version@1.2.3.4"), 0},
  };
  for (const Case& c : cases) {
    ExactCopy file(c.file);
    EXPECT_EQ(ProbeVersionOfFile("Reelsmith.chm", file.data.get(), file.size, nullptr),
              static_cast<int64_t>(c.packed))
        << c.name;
  }
}

TEST(HelpProbe, ShortFilesFindNoMarkerAndReadNothingPastTheirEnd) {
  // A file of 256 bytes or fewer leaves nothing to search, even if it holds a marker. An unsigned
  // size - 256 would wrap to a huge length for the 200-byte file, so the size has to be compared
  // first. With 10 bytes after 256 there is exactly one start to try, 10 - 10 = 0.
  struct Case {
    const char* name;
    Bytes file;
    uint64_t packed;
  } cases[] = {
      {"shorter than 256", FileWith(200, 100, "@version@1.2"), 0},
      {"exactly 256", FileWith(256, 240, "@version@1.2"), 0},
      {"9 bytes after 256", FileWith(256 + 9, 256, "@version@"), 0},
      {"10 bytes after 256", FileWith(256 + 10, 256, "@version@5"), 0x0005000000000000u},
      {"value cut by the end", FileWith(256 + 12, 256, "@version@3.4"), 0x0003000400000000u},
      {"empty", Bytes(), 0},
  };
  for (const Case& c : cases) {
    ExactCopy file(c.file);
    EXPECT_EQ(ProbeVersionOfFile("help.CHM", file.data.get(), file.size, nullptr),
              static_cast<int64_t>(c.packed))
        << c.name;
  }
  // The probe itself: fewer than 10 bytes read never match.
  ExactCopy nine(AsBytes("@version@"));
  EXPECT_EQ(ProbeHelpVersion(nine.data.get(), nine.size, nullptr), 0);
}

// ---- Resource probe on version-resource data --------------------------------------------

TEST(ResourceProbe, ParsesThirteenCharactersAfterTheKey) {
  // A string record's key "FileVersion", its zero and one alignment character.
  const Bytes key = Utf16Bytes(std::string("FileVersion\0\0", 13));
  // A record ahead of the key, so that the search has to move on from position 0. Its explicit
  // count of 21 keeps the embedded zeros.
  const Bytes head = Utf16Bytes(std::string("CompanyName\0\0Vorlex\0\0", 21));
  // Positions count 16-bit characters. The value starts 13 after the start of the key: 11 letters,
  // a zero and the alignment character. "key, zero" has 12 characters, so start 0 is tried (0 < 12
  // - 11), but its value would begin at 13, past the end. In the odd-sized case the last byte is
  // half a character and is left out.
  struct Case {
    const char* name;
    Bytes data;
    uint64_t packed;
  } cases[] = {
      {"record", Concat(Concat(head, key), Utf16Bytes(std::string("2, 5, 0, 11\0", 12))),
       0x000200050000000Bu},
      {"at the start", Concat(key, Utf16Bytes(std::string("1.2.3.4\0", 8))), 0x0001000200030004u},
      {"value cut by the end", Concat(key, Utf16Bytes("1.2")), 0x0001000200000000u},
      {"odd size", Concat(Concat(key, Utf16Bytes("3.4")), {'9'}), 0x0003000400000000u},
      {"key case", Concat(Utf16Bytes(std::string("Fileversion\0\0", 13)), Utf16Bytes("1.2")), 0},
      {"ANSI key", Concat(AsBytes(std::string("FileVersion\0\0", 13)), AsBytes("1.2.3.4")), 0},
      // Key at the last position searched: the value would start past the end.
      {"key, zero", Utf16Bytes(std::string("FileVersion\0", 12)), 0},
      {"key, zero, value", Concat(key, Utf16Bytes("7")), 0x0007000000000000u},
      // The key must start before (size / 2) - 11: at that position it is not found.
      {"key only", Utf16Bytes("FileVersion"), 0},
      {"empty", Bytes(), 0},
  };
  for (const Case& c : cases) {
    ExactCopy data(c.data);
    EXPECT_EQ(ProbeResourceVersion(data.data.get(), data.size), static_cast<int64_t>(c.packed))
        << c.name;
  }
}

TEST(ResourceProbe, ReadsUnalignedData) {
  // The extra byte in front, stepped over by the + 1 below, puts the characters at an odd address.
  // The probe must therefore put them together from bytes or copy them, as access through a
  // char16_t pointer would be undefined there.
  Bytes data = Concat({0}, Concat(Utf16Bytes(std::string("FileVersion\0\0", 13)),
                                  Utf16Bytes(std::string("6.5.4.3\0", 8))));
  ExactCopy copy(data);
  EXPECT_EQ(ProbeResourceVersion(copy.data.get() + 1, copy.size - 1), PackVersion(6, 5, 4, 3));
}

// ---- PE module reader on real modules -------------------------------------------------

std::string FixturePath(const char* arch, const char* name) {
#ifdef _WIN32
  // The build directory is a Unix path without a drive letter. Under Wine, drive Z: is by default
  // the root of the Unix file system, so the prefix makes the path reachable for a Windows build
  // of the tests.
  std::string root = std::string("Z:") + PATCHLING_TEST_BUILD_DIR;
#else
  std::string root = PATCHLING_TEST_BUILD_DIR;
#endif
  return root + "/fixtures/versions/" + arch + "/" + name + ".dll";
}

// A file that cannot be opened gives the same empty result as an empty file. The tests therefore
// assert the size before they use an offset, because the Get and Put helpers below do no range
// checks. Binary mode matters on Windows, where text mode would change line ends and stop at a
// Ctrl+Z byte.
Bytes ReadWholeFile(const std::string& path) {
  Bytes bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  unsigned char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(file);
  return bytes;
}

uint32_t Get32(const Bytes& b, size_t at) {
  // The bytes are promoted to int before shifting. The top one is cast first, because a value of
  // 0x80 or more shifted by 24 does not fit a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

struct ModuleCase {
  const char* name;
  uint64_t packed;
};
const ModuleCase kModules[] = {
    {"comma", 0x000200050000000Bu},      // "2, 5, 0, 11"
    {"dotted", 0x000200050000000Bu},     // "2.5.0.11"
    {"spill", 0x0001000311700004u},      // "1.2.70000.4"
    {"twoversions", 0x0007000700070007u},  // the named "7.7.7.7" comes before id 1's "1.0.0.1"
    {"noversion", 0},
};
const char* const kArches[] = {"i686", "x86_64"};

TEST(PeVersionReader, ReadsTheFileVersionStringOfPe32AndPe32PlusModules) {
  for (const char* arch : kArches) {
    for (const ModuleCase& m : kModules) {
      SCOPED_TRACE(std::string(arch) + "/" + m.name);
      Bytes file = ReadWholeFile(FixturePath(arch, m.name));
      ASSERT_GT(file.size(), 512u) << "fixture missing: " << FixturePath(arch, m.name);
      // Both header forms are really exercised.
      uint32_t optional = Get32(file, 0x3C) + 24;
      // The magic number opens the optional header, 24 bytes after the PE header's start: 4 bytes
      // of signature and 20 of file header. 0x10B marks PE32 and 0x20B marks PE32+.
      EXPECT_EQ(Get16(file, optional), std::strcmp(arch, "i686") == 0 ? 0x10B : 0x20B);

      ExactCopy copy(file);
      const unsigned char* data = nullptr;
      size_t size = 0;
      bool found = FindVersionResource(copy.data.get(), copy.size, &data, &size);
      EXPECT_EQ(found, m.packed != 0);
      if (found) {
        EXPECT_GE(data, copy.data.get());
        EXPECT_LE(data + size, copy.data.get() + copy.size);
        // data points into the copy, whose bytes equal those of file, so the distance from the
        // copy's start is also the offset in file. The version data begins with its own 16-bit
        // length, which has to agree with the size from the data entry.
        EXPECT_EQ(Get16(file, static_cast<size_t>(data - copy.data.get())), size);  // wLength
      }
      EXPECT_EQ(ProbeVersionOfFile("module.dll", copy.data.get(), copy.size, nullptr),
                static_cast<int64_t>(m.packed));
      // Without an extension the path still selects the module reader, so the result is the same.
      EXPECT_EQ(ProbeVersionOfFile("module", copy.data.get(), copy.size, nullptr),
                static_cast<int64_t>(m.packed));
    }
  }
}

// Offsets of the structures of a fixture module, found the way the loader finds them.
struct ModuleLayout {
  // Offsets are followed without checks, so this needs an undamaged module and has to run before a
  // test changes the bytes. If no section covers the resource root, rsrcSection stays 0 and the
  // offsets derived from root mean nothing.
  explicit ModuleLayout(const Bytes& file) {
    peHeader = Get32(file, 0x3C);
    optional = peHeader + 24;
    bool pe32 = Get16(file, optional) == 0x10B;
    // The count of data directories sits 16 bytes later in PE32+, because four stack and heap
    // sizes grow from 4 to 8 bytes there. The wider image base is offset by a field that PE32+
    // drops.
    directoryCount = optional + (pe32 ? 92 : 108);
    // Skips the 4-byte count and two directories of 8 bytes; the resource directory is the third.
    // A module that declares just two directories therefore has none.
    resourceDirectory = directoryCount + 4 + 2 * 8;
    sectionTable = optional + Get16(file, peHeader + 4 + 16);
    uint32_t rootRva = Get32(file, resourceDirectory);
    for (size_t s = sectionTable; s < sectionTable + 40u * Get16(file, peHeader + 6); s += 40) {
      uint32_t va = Get32(file, s + 12);
      // Resource addresses are relative to the loaded image. The section that covers one turns it
      // into a file offset: the start of the section's file data plus the distance from its
      // virtual address.
      if (rootRva >= va && rootRva < va + Get32(file, s + 8)) {
        rsrcSection = s;
        root = Get32(file, s + 20) + (rootRva - va);
      }
    }
    // The fixture has one resource type: the version.
    typeEntry = root + 16;
    // A resource directory has a 16-byte header followed by 8-byte entries, each with its offset
    // in the second half. The top bit of that offset marks a subdirectory and is masked off; the
    // remainder counts from the resource root, not from the current directory.
    names = root + (Get32(file, typeEntry + 4) & 0x7FFFFFFF);
    languages = root + (Get32(file, names + 16 + 4) & 0x7FFFFFFF);
    dataEntry = root + Get32(file, languages + 16 + 4);
    // Unlike the offsets before it, the address in the data entry is an image address, so it has
    // to be converted through the section. Adding the size gives the first file offset after the
    // version data.
    dataEnd = Get32(file, rsrcSection + 20) + (Get32(file, dataEntry) - Get32(file, rsrcSection + 12)) +
              Get32(file, dataEntry + 4);
  }
  size_t peHeader, optional, directoryCount, resourceDirectory, sectionTable;
  size_t rsrcSection = 0, root = 0, typeEntry, names, languages, dataEntry, dataEnd;
};

// Cuts the module at each length below its full size and expects success exactly from dataEnd on.
// From there the section may still claim more file data than is left; what counts is that the
// version data is complete.
TEST(PeVersionReader, TruncatedModulesFailUntilTheVersionDataIsComplete) {
  for (const char* arch : kArches) {
    SCOPED_TRACE(arch);
    Bytes file = ReadWholeFile(FixturePath(arch, "comma"));
    ASSERT_GT(file.size(), 512u);
    ModuleLayout layout(file);
    ASSERT_NE(layout.rsrcSection, 0u);
    ASSERT_LE(layout.dataEnd, file.size());

    const unsigned char* fullData = nullptr;
    size_t fullSize = 0;
    ASSERT_TRUE(FindVersionResource(file.data(), file.size(), &fullData, &fullSize));
    size_t fullOffset = static_cast<size_t>(fullData - file.data());
    // The layout was worked out separately from the reader. Their agreement here is what makes
    // dataEnd a valid boundary for the loop below.
    ASSERT_EQ(fullOffset + fullSize, layout.dataEnd);

    for (size_t length = 0; length < file.size(); ++length) {
      ExactCopy cut(file, length);
      const unsigned char* data = nullptr;
      size_t size = 0;
      bool found = FindVersionResource(cut.data.get(), cut.size, &data, &size);
      ASSERT_EQ(found, length >= layout.dataEnd) << "length " << length;
      if (found) {
        EXPECT_EQ(static_cast<size_t>(data - cut.data.get()), fullOffset);
        EXPECT_EQ(size, fullSize);
      }
    }
  }
}

TEST(PeVersionReader, CorruptedStructuresAreRejected) {
  for (const char* arch : kArches) {
    SCOPED_TRACE(arch);
    const Bytes original = ReadWholeFile(FixturePath(arch, "comma"));
    ASSERT_GT(original.size(), 512u);
    const ModuleLayout at(original);
    // Used for the last case, which moves the data to 8 bytes before the end of the section's file
    // data: the address still lies in the section, but the version data no longer fits.
    const uint32_t rsrcVa = Get32(original, at.rsrcSection + 12);
    // Each entry overwrites one field of a fresh copy. The two cases that lack the directory bit
    // keep the correct target and lose only the flag, so a reader that ignored the flag would
    // still find the version. "version type missing" changes the type number from 16, the version
    // type, to 6.
    struct Corruption {
      const char* name;
      size_t offset;
      int width;  // 2 or 4 bytes
      uint32_t value;
    } corruptions[] = {
        {"DOS signature", 0, 2, 0x5A4E},
        {"PE header beyond the file", 0x3C, 4, 0xFFFFFFF0u},
        {"PE header at the end", 0x3C, 4, static_cast<uint32_t>(original.size() - 10)},
        {"PE signature", at.peHeader, 4, 0x00004550u + 1},
        {"optional header magic", at.optional, 2, 0x10C},
        {"optional header too small", at.peHeader + 4 + 16, 2, 0x40},
        {"optional header beyond the file", at.peHeader + 4 + 16, 2, 0xFFFF},
        {"too many sections", at.peHeader + 6, 2, 0xFFFF},
        {"no sections", at.peHeader + 6, 2, 0},
        {"two data directories", at.directoryCount, 4, 2},
        {"no resource directory", at.resourceDirectory, 4, 0},
        {"resources outside every section", at.resourceDirectory, 4, 0x7FFFFFF0u},
        {"section data beyond the file", at.rsrcSection + 20, 4, 0xFFFFFFF0u},
        {"section without file data", at.rsrcSection + 16, 4, 0},
        // The version data then lies in the zero-filled part of the section.
        {"section file data ends before the version data", at.rsrcSection + 16, 4,
         static_cast<uint32_t>(at.dataEnd - Get32(original, at.dataEntry + 4) -
                               Get32(original, at.rsrcSection + 20))},
        {"root entry count beyond the section", at.root + 14, 2, 0xFFFF},
        {"no numbered types", at.root + 14, 2, 0},
        {"version type missing", at.typeEntry, 4, 6},
        {"version type without names", at.typeEntry + 4, 4, static_cast<uint32_t>(at.names - at.root)},
        {"name directory beyond the section", at.typeEntry + 4, 4, 0xFFFFFFF0u},
        {"no names", at.names + 14, 2, 0},
        {"name entry without the directory bit", at.names + 16 + 4, 4,
         static_cast<uint32_t>(at.languages - at.root)},
        {"no languages", at.languages + 14, 2, 0},
        {"language entry is a directory", at.languages + 16 + 4, 4, 0x80000000u},
        {"data entry beyond the section", at.languages + 16 + 4, 4, 0x7FFFFFF0u},
        {"data outside every section", at.dataEntry, 4, 0x10},
        {"data size beyond the file", at.dataEntry + 4, 4, 0xFFFFFFFFu},
        {"data past the section", at.dataEntry, 4,
         rsrcVa + Get32(original, at.rsrcSection + 16) - 8},
    };
    for (const Corruption& c : corruptions) {
      Bytes file = original;
      // The width must match the field: a 4-byte write to a 2-byte field would also damage its
      // neighbour, and the refusal could then come from the wrong cause.
      if (c.width == 2) Put16(file, c.offset, static_cast<uint16_t>(c.value));
      else Put32(file, c.offset, c.value);
      ExactCopy copy(file);
      const unsigned char* data = nullptr;
      size_t size = 0;
      EXPECT_FALSE(FindVersionResource(copy.data.get(), copy.size, &data, &size)) << c.name;
      EXPECT_EQ(ProbeVersionOfFile("x.dll", copy.data.get(), copy.size, nullptr), 0) << c.name;
    }
  }
}

TEST(PeVersionReader, DataBeyondTheSectionsFileDataIsNotRead) {
  // The loader fills a section past its file data with zeros: bytes that follow in the
  // file belong to something else, even when they look like a version.
  Bytes file = ReadWholeFile(FixturePath("x86_64", "comma"));
  ASSERT_GT(file.size(), 512u);
  const ModuleLayout at(file);
  const uint32_t rawSize = Get32(file, at.rsrcSection + 16);
  // The bytes appended below must directly follow the section's file data, so that rawSize + 8
  // from the section's start leads to the record.
  ASSERT_EQ(Get32(file, at.rsrcSection + 20) + rawSize, file.size());  // .rsrc comes last
  // A bare key and value, 13 + 7 characters or 40 bytes, without the header of real version data.
  // That is enough, because the probe searches for the key instead of walking the structure.
  Bytes record = Concat(Utf16Bytes(std::string("FileVersion\0\0", 13)), Utf16Bytes("6.6.6.6"));
  file = Concat(Concat(file, Bytes(8, 0)), record);
  // The larger virtual size puts the new data address inside the section. The size of the file
  // data is then the one limit that keeps the record out of reach.
  Put32(file, at.rsrcSection + 8, rawSize + 0x1000);  // virtual size
  Put32(file, at.dataEntry, Get32(file, at.rsrcSection + 12) + rawSize + 8);
  Put32(file, at.dataEntry + 4, static_cast<uint32_t>(record.size()));
  ExactCopy copy(file);
  EXPECT_EQ(ProbeVersionOfFile("x.dll", copy.data.get(), copy.size, nullptr), 0);

  // Counted into the section's file data, the same bytes are the version.
  Put32(file, at.rsrcSection + 16, rawSize + 8 + static_cast<uint32_t>(record.size()));
  ExactCopy grown(file);
  EXPECT_EQ(ProbeVersionOfFile("x.dll", grown.data.get(), grown.size, nullptr),
            PackVersion(6, 6, 6, 6));
}

TEST(PeVersionReader, EveryDamagedByteStaysWithinTheFile) {
  // Damage each byte in turn: whatever is found must lie inside the file, and the
  // reader must stay inside it too (AddressSanitizer watches the exact copy).
  Bytes original = ReadWholeFile(FixturePath("x86_64", "twoversions"));
  ASSERT_GT(original.size(), 512u);
  int foundCount = 0;
  for (size_t i = 0; i < original.size(); ++i) {
    // The three values clear the byte, set just its top bit, which includes the directory flag of
    // an offset, and set all its bits, which makes sizes and counts large.
    for (unsigned char value : {0x00, 0x80, 0xFF}) {
      Bytes file = original;
      file[i] = value;
      ExactCopy copy(file);
      const unsigned char* data = nullptr;
      size_t size = 0;
      // Losing the version to the damage is allowed; only a result that was reported has its
      // bounds checked.
      if (!FindVersionResource(copy.data.get(), copy.size, &data, &size)) continue;
      ++foundCount;
      ASSERT_GE(data, copy.data.get()) << i;
      // Compares the size with the space left rather than forming data + size, which could
      // overflow for a damaged size. The assertion before it must come first, as it keeps the
      // subtraction from going negative.
      ASSERT_LE(size, copy.size - static_cast<size_t>(data - copy.data.get())) << i;
      // The result does not matter here; the call lets AddressSanitizer watch the search through
      // whatever range was found.
      ProbeResourceVersion(data, size);
    }
  }
  // Most bytes (padding, the value text) do not matter to the reader.
  EXPECT_GT(foundCount, static_cast<int>(original.size()));
}

TEST(PeVersionReader, OtherFilesAreNoModules) {
  // In "MZ and zeros" the header offset at 0x3C is 0 and leads back to the start of the file,
  // where "MZ" stands instead of the PE signature. The 4096 bytes rule out a refusal for mere
  // shortness.
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", Bytes()},
      {"text", AsBytes("FileVersion 1.2.3.4 and more text to pass the header size of a module")},
      {"MZ only", AsBytes("MZ")},
      {"MZ and zeros", Concat(AsBytes("MZ"), Bytes(4094, 0))},
  };
  for (const Case& c : cases) {
    ExactCopy copy(c.file);
    EXPECT_EQ(ProbeVersionOfFile("data.dat", copy.data.get(), copy.size, nullptr), 0) << c.name;
    EXPECT_EQ(ProbeVersionOfFile("notes.txt", copy.data.get(), copy.size, nullptr), 0) << c.name;
  }
}

}  // namespace
