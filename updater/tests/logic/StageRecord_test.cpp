// The completion marker's record of a stage: written by the download, read back by
// the installer, which trusts nothing else.
#include "updater/installer/StageRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace patchling;

namespace {

const std::string kMd5 = "900150983CD24FB0D6963F7D28E17F72";
const std::string kSha = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

TEST(StageRecord, WritesAndReadsBackEveryFile) {
  const std::vector<StagedFileRecord> files = {
      {"Reelsmith.exe", 3000000, kMd5, kSha},
      {"Plugins\\Blur.dll", 0, "d41d8cd98f00b204e9800998ecf8427e", ""},
      {"Help\\read me first.txt", 12, kMd5, ""},
  };
  const std::string text = FormatStageRecord(files);
  // The name comes last, so its spaces need no quoting: "Help\read me first.txt" is whatever
  // follows the third space of its line. An empty sha256 is written as "-", which keeps the number
  // of fields before the name fixed.
  EXPECT_EQ(text,
            "Patchling stage 1\r\n"
            "3000000 " + kMd5 + " " + kSha + " Reelsmith.exe\r\n"
            "0 d41d8cd98f00b204e9800998ecf8427e - Plugins\\Blur.dll\r\n"
            "12 " + kMd5 + " - Help\\read me first.txt\r\n");
  std::vector<StagedFileRecord> read;
  ASSERT_TRUE(ParseStageRecord(text.data(), text.size(), read));
  ASSERT_EQ(read.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(read[i].name, files[i].name);
    EXPECT_EQ(read[i].size, files[i].size);
    EXPECT_EQ(read[i].md5, files[i].md5);
    EXPECT_EQ(read[i].sha256, files[i].sha256);
  }
  // An empty marker, as older builds wrote it, records no file; so does a bare header.
  ASSERT_TRUE(ParseStageRecord("", 0, read));
  // Before this parse, read still held the three files from above, so an empty list shows that the
  // parser replaces its output instead of adding to it.
  EXPECT_TRUE(read.empty());
  const std::string none = FormatStageRecord({});
  ASSERT_TRUE(ParseStageRecord(none.data(), none.size(), read));
  EXPECT_TRUE(read.empty());
}

TEST(StageRecord, OnlyExactRecordsAreRead) {
  const std::string header = "Patchling stage 1\r\n";
  // A line in the form the writer produces. The cases below spoil it in one place at a time, so
  // that a refusal points at a single rule.
  const std::string line = "5 " + kMd5 + " - a.txt\r\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"another header", "Patchling stage 2\r\n" + line},
      {"no header", line},
      {"a line without its end", header + "5 " + kMd5 + " - a.txt"},
      {"a short digest", header + "5 " + kMd5.substr(1) + " - a.txt\r\n"},
      {"a digest that is no hex", header + "5 " + std::string(32, 'x') + " - a.txt\r\n"},
      {"a bad strong digest", header + "5 " + kMd5 + " ABC a.txt\r\n"},
      {"a negative size", header + "-5 " + kMd5 + " - a.txt\r\n"},
      {"no size", header + " " + kMd5 + " - a.txt\r\n"},
      {"a size too long", header + "12345678901234 " + kMd5 + " - a.txt\r\n"},
      {"no name", header + "5 " + kMd5 + " - \r\n"},
      {"an unsafe name", header + "5 " + kMd5 + " - ..\\a.txt\r\n"},
      {"a device", header + "5 " + kMd5 + " - nul\r\n"},
      {"a name twice, in another case", header + line + "5 " + kMd5 + " - A.TXT\r\n"},
      {"a zero byte", header + "5 " + kMd5 + " - a" + std::string(1, '\0') + ".txt\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<StagedFileRecord> read;
    // The size is passed along because the last case holds a zero byte, where a plain C string
    // would end early.
    EXPECT_FALSE(ParseStageRecord(c.text.data(), c.text.size(), read)) << c.what;
  }
  // The writer refuses what the reader would.
  EXPECT_EQ(FormatStageRecord({{"..\\a", 1, kMd5, ""}}), "");
  EXPECT_EQ(FormatStageRecord({{"a", -1, kMd5, ""}}), "");
  EXPECT_EQ(FormatStageRecord({{"a", 1, "abc", ""}}), "");
  // Names that differ only in case count as the same file, and the whole record is refused, not
  // just the second line. Refusal is an empty string, which the reader accepts as a record of no
  // files, so a caller must test for it.
  EXPECT_EQ(FormatStageRecord({{"a", 1, kMd5, ""}, {"A", 1, kMd5, ""}}), "");
}

}  // namespace
