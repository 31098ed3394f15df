// Keyed text files: what is written reads back, sections bound the search, keys match whole
// keys at line starts only, hostile text never crashes, and a failed save keeps the old file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/support/TempFolder.h"
#include "discwright/controls/KeyedTextFile.h"
#include "discwright/controls/SettingsFile.h"

namespace {

// Folds the result and the value into one string. The marker keeps a missing key apart from a key
// with an empty value, which gives "".
std::string Value(KeyedTextFile& file, const char* key) {
  std::string value;
  return file.FindValue(key, &value) ? value : std::string("<absent>");
}

// ASSERT_TRUE leaves this helper but not the calling test, which runs on after a failed load. A
// literal passed as text becomes a temporary string that is gone when the call returns, so later
// lookups depend on the file object keeping its own copy. Passing the size lets the text contain
// zero bytes.
void Load(KeyedTextFile& file, const std::string& text) {
  ASSERT_TRUE(file.OpenText(text.data(), text.size()));
}

TEST(KeyedTextFile, EverySectionAndKeyReadsBack) {
  testsupport::TempFolder scratch;
  std::string path = (scratch / "list.txt").string();
  struct Entry { std::string section, key, value; };
  std::vector<Entry> entries;
  // Twelve sections of four keys make 48 entries. Each value holds a backslash followed by x,
  // which must read back as written and not as an escape.
  for (int t = 0; t < 12; ++t)
    for (const char* key : {"Source", "Output", "Mode", "Start"})
      entries.push_back({"Title" + std::to_string(t), key,
                         std::string(key) + " of " + std::to_string(t) + " \\x y"});
  {
    KeyedTextFile out;
    ASSERT_TRUE(out.OpenForWrite(path.c_str()));
    std::string current;
    for (const Entry& e : entries) {
      // Entries are grouped by section, so a header is written just when the name changes, 12
      // times in all.
      if (e.section != current) {
        ASSERT_TRUE(out.WriteSection(e.section.c_str()));
      }
      current = e.section;
      ASSERT_TRUE(out.WriteValue(e.key.c_str(), e.value.c_str()));
    }
    // Written last, so it belongs to Title11. The value doesn't fit in 32 bits, which checks the
    // 64-bit path both ways.
    ASSERT_TRUE(out.WriteInt("Count", -12345678901LL));
    EXPECT_FALSE(std::filesystem::exists(scratch / "list.txt")) << "the file appears only when closed";
    ASSERT_TRUE(out.Close());
  }
  // The text is collected under the target's name plus ".tmp"; after Close that name must be gone.
  EXPECT_FALSE(std::filesystem::exists(scratch / "list.txt.tmp"));
  std::string text = testsupport::ReadBytes(scratch / "list.txt");
  // The 25 characters are 8 for "[Title0]", 2 for the line end, 1 for the tab and 14 for "Source:
  // Source".
  EXPECT_EQ(text.substr(0, 25), "[Title0]\r\n\tSource: Source");

  KeyedTextFile in;
  ASSERT_TRUE(in.OpenForRead(path.c_str()));
  // In file order, and again in reverse order (each lookup wraps to the section start).
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < entries.size(); ++i) {
      // The second pass mirrors the index, so i = 0 reads entry 47 and each key lies before the
      // one just read.
      const Entry& e = entries[pass ? entries.size() - 1 - i : i];
      ASSERT_TRUE(in.FindSection(e.section.c_str())) << e.section;
      EXPECT_EQ(Value(in, e.key.c_str()), e.value) << e.section << " " << e.key;
    }
  }
  int64_t count = 0;
  // The reverse pass ended in Title0, while Count lies in Title11, so the lookup must fail until
  // that section is chosen.
  EXPECT_FALSE(in.FindInt("Count", INT64_MIN, INT64_MAX, &count)) << "in the last section";
  ASSERT_TRUE(in.FindSection("Title11"));
  EXPECT_TRUE(in.FindInt("Count", INT64_MIN, INT64_MAX, &count));
  EXPECT_EQ(count, -12345678901LL);
}

TEST(KeyedTextFile, SectionsBoundTheSearch) {
  KeyedTextFile file; Load(file, "[One]\r\n\tA: 1\r\n\tShared: one\r\n[Two]\r\n\tB: 2\r\n"
                               "\tShared: two\r\n");
  // Before a section is chosen the whole text is searched.
  EXPECT_EQ(Value(file, "B"), "2");
  ASSERT_TRUE(file.FindSection("One"));
  // B does exist, but under Two: the search has to stop at the next section header.
  EXPECT_EQ(Value(file, "B"), "<absent>");
  EXPECT_EQ(Value(file, "Shared"), "one");
  EXPECT_EQ(Value(file, "Shared"), "one") << "a second lookup wraps to the same line";
  EXPECT_FALSE(file.FindSection("Three"));
  EXPECT_EQ(Value(file, "A"), "1") << "a missing section changes nothing";
  ASSERT_TRUE(file.FindSection("Two"));
  EXPECT_EQ(Value(file, "Shared"), "two");
  ASSERT_TRUE(file.FindSection("One")) << "sections before the current one are found too";
  EXPECT_EQ(Value(file, "A"), "1");
}

TEST(KeyedTextFile, KeysMatchWholeKeysAtLineStarts) {
  struct Case { const char* text; const char* key; const char* value; };
  // A key may follow any mix of tabs and spaces and must run right up to its colon, with case
  // respected. Blanks after the colon are dropped but trailing ones stay part of the value. CR,
  // LF, both together or the end of the text close a line.
  const Case cases[] = {
      {"\tNameLong: long\r\n\tName: short\r\n", "Name", "short"},
      {"\tNameLong: long\r\n", "Name", "<absent>"},
      {"\tOther: x Name: inside\r\n", "Name", "<absent>"},
      {"Name: no indent\r\n", "Name", "no indent"},
      {"  \t Name:\t  lead\r\n", "Name", "lead"},
      {"\tName: trail  \r\n", "Name", "trail  "},
      {"\tName:\r\n", "Name", ""},
      {"\tName: cr only\r\tNext: 2\r", "Next", "2"},
      {"\tName: lf only\n\tNext: 3\n", "Name", "lf only"},
      {"\tName: no final line end", "Name", "no final line end"},
      {"\tName", "Name", "<absent>"},
      {"\tname: case\r\n", "Name", "<absent>"},
  };
  for (const Case& c : cases) {
    KeyedTextFile file; Load(file, c.text);
    EXPECT_EQ(Value(file, c.key), c.value) << c.text;
  }
}

TEST(KeyedTextFile, HostileTextKeepsDefaults) {
  std::string longLine = "\tPath: " + std::string(1500, 'x') + "\r\n\tNext: ok\r\n";
  KeyedTextFile file; Load(file, longLine);
  char small[260] = "default";
  // 1500 characters don't fit in 260, and the lookup then fails with the buffer untouched instead
  // of handing back a shortened path. The string overload below returns the whole value.
  EXPECT_FALSE(file.FindValue("Path", small, sizeof small));
  EXPECT_STREQ(small, "default");
  EXPECT_EQ(Value(file, "Next"), "ok");
  std::string whole;
  EXPECT_TRUE(file.FindValue("Path", &whole));
  EXPECT_EQ(whole.size(), 1500u);

  std::string junk;
  // Because 131 is odd, the low byte runs through all 256 values before repeating, 16 times over.
  // The junk starts 7, 138, 13 and so includes zero bytes, line ends, brackets and colons.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) & 0xFF);
  // The leading line feed puts the header at a line start, where it can be recognised after the
  // junk.
  junk += "\n[S]\n\tK: v";
  KeyedTextFile binary; Load(binary, junk);
  ASSERT_TRUE(binary.FindSection("S"));
  EXPECT_EQ(Value(binary, "K"), "v");
  int64_t n = 5;
  // "v" is not a number, so the lookup fails and n keeps the 5 it had.
  EXPECT_FALSE(binary.FindInt("K", 0, 10, &n));
  EXPECT_EQ(n, 5);

  struct Case { const char* text; bool found; int64_t value; };
  // The accepted range is 0 to 1000, so -3 and 99999999999 are refused although they are
  // well-formed. Trailing blanks are allowed, other trailing characters are not. Refused rows
  // expect 0 because out starts at 0 and must stay unchanged.
  const Case numbers[] = {{"\tN: 42\r\n", true, 42},        {"\tN: 42x\r\n", false, 0},
                          {"\tN: 99999999999\r\n", false, 0}, {"\tN: -3\r\n", false, 0},
                          {"\tN: \r\n", false, 0},            {"\tN: 7  \r\n", true, 7}};
  for (const Case& c : numbers) {
    KeyedTextFile f; Load(f, c.text);
    int64_t out = 0;
    EXPECT_EQ(f.FindInt("N", 0, 1000, &out), c.found) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
}

TEST(KeyedTextFile, AbsentFilesAndClosedRecords) {
  testsupport::TempFolder scratch;
  KeyedTextFile file;
  EXPECT_FALSE(file.OpenForRead((scratch / "missing.txt").string().c_str()));
  testsupport::WriteBytes(scratch / "empty.txt", "");
  // An empty file counts as a failed open, just like a missing one.
  EXPECT_FALSE(file.OpenForRead((scratch / "empty.txt").string().c_str()));
  EXPECT_FALSE(file.OpenForRead(nullptr));
  // One byte over the limit is enough for the text to be refused.
  std::string huge(KeyedTextFile::kMaxFileSize + 1, 'a');
  EXPECT_FALSE(file.OpenText(huge.data(), huge.size()));
  // The failed opens leave the object closed, and from here on each lookup, write and Close must
  // report failure.
  EXPECT_FALSE(file.isOpen());
  EXPECT_FALSE(file.FindSection("S"));
  EXPECT_EQ(Value(file, "K"), "<absent>");
  EXPECT_FALSE(file.WriteSection("S"));
  EXPECT_FALSE(file.WriteValue("K", "v"));
  EXPECT_FALSE(file.Close());
  KeyedTextFile reading; Load(reading, "\tK: v\r\n");
  EXPECT_FALSE(reading.WriteValue("K", "w")) << "a reader does not write";
}

TEST(KeyedTextFile, WriterRefusesLineBreaksAndGrows) {
  testsupport::TempFolder scratch;
  KeyedTextFile out;
  ASSERT_TRUE(out.OpenForWrite((scratch / "out.txt").string().c_str()));
  EXPECT_FALSE(out.WriteSection("A\r\n[Injected]"));
  EXPECT_FALSE(out.WriteValue("Key", "value\n\tOther: injected"));
  EXPECT_FALSE(out.WriteValue("Ke\ry", "v"));
  // With a colon in the key the line would be "Key:x: v", which reads back as Key with the value
  // "x: v".
  EXPECT_FALSE(out.WriteValue("Key:x", "v"));
  EXPECT_FALSE(out.WriteValue("", "v"));
  EXPECT_FALSE(out.WriteValue(nullptr, "v"));
  EXPECT_FALSE(out.WriteValue("Key", nullptr));
  // A refused write must add nothing, not even part of a line; otherwise the comparison with the
  // saved file below would fail too.
  EXPECT_TRUE(out.text().empty());
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    std::string key = "K" + std::to_string(i);
    ASSERT_TRUE(out.WriteValue(key.c_str(), "0123456789"));
    expected += "\t" + key + ": 0123456789\r\n";
  }
  // The 300 lines come to 5590 bytes: 10 of 17, 90 of 18 and 200 of 19, the length growing with
  // the digits in the key.
  ASSERT_GT(expected.size(), 2048u);
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(testsupport::ReadBytes(scratch / "out.txt"), expected);
}

TEST(KeyedTextFile, FailedSaveKeepsThePreviousFile) {
  testsupport::TempFolder scratch;
  std::string path = (scratch / "keep.txt").string();
  testsupport::WriteBytes(scratch / "keep.txt", "[Old]\r\n\tK: old\r\n");
  // The temporary name is taken by a folder: nothing can be written.
  std::filesystem::create_directory((scratch / "keep.txt.tmp").string());
  KeyedTextFile out;
  // The writer needs the temporary name as soon as it opens, so the failure shows here and not at
  // Close. WriteFileAtomically uses the same name and fails as well.
  EXPECT_FALSE(out.OpenForWrite(path.c_str()));
  EXPECT_FALSE(WriteFileAtomically(path.c_str(), "new", 3));
  EXPECT_EQ(testsupport::ReadBytes(scratch / "keep.txt"), "[Old]\r\n\tK: old\r\n");
  // A file that cannot be replaced (the target is a folder) stays, and no temporary is left.
  std::filesystem::create_directory((scratch / "folder").string());
  // Here the temporary name is free and the step that fails is replacing the target, so the
  // temporary file has to be cleaned up afterwards.
  EXPECT_FALSE(WriteFileAtomically((scratch / "folder").string().c_str(), "new", 3));
  EXPECT_TRUE(std::filesystem::is_directory((scratch / "folder").string()));
  EXPECT_FALSE(std::filesystem::exists(scratch / "folder.tmp"));
  // An abandoned write leaves the old file and no temporary.
  std::filesystem::remove((scratch / "keep.txt.tmp").string());
  {
    // The block ends without Close, so the destructor has to discard the pending text. The folder
    // blocking the temporary name was removed first, or this open would fail.
    KeyedTextFile abandoned;
    ASSERT_TRUE(abandoned.OpenForWrite(path.c_str()));
    abandoned.WriteValue("K", "new");
  }
  EXPECT_EQ(testsupport::ReadBytes(scratch / "keep.txt"), "[Old]\r\n\tK: old\r\n");
  EXPECT_FALSE(std::filesystem::exists(scratch / "keep.txt.tmp"));
}

// The separator stays on the result, so a file name can be appended directly. "C:a.prj" gives "C:"
// without a backslash, since "C:\" would mean the root and not the drive's current folder. A bare
// name gives an empty string.
TEST(SettingsFile, FolderOf) {
  EXPECT_EQ(FolderOf("C:\\Work\\a.prj"), "C:\\Work\\");
  EXPECT_EQ(FolderOf("C:a.prj"), "C:");
  EXPECT_EQ(FolderOf("/tmp/x"), "/tmp/");
  EXPECT_EQ(FolderOf("plain"), "");
}

}  // namespace
