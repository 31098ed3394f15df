/*
 * Checks the MD5 digest of files on disk against known values and against the digest of the same
 * bytes in memory. Test files are written into a scratch folder and go through FileDigest, which
 * checks the reported success and hands back the text. Failure must show twice: as a false result
 * and as an empty digest.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "updater/tests/win/TestSupport.h"
#include "updater/transfer/Md5.h"

using namespace patchling;

namespace {

class Md5FileTest : public testing::Test {
protected:
  std::string WriteTestFile(const char* name, const std::string& bytes) {
    const std::string path = scratch_ / name;
    EXPECT_TRUE(WriteFileBytes(path, bytes)) << path;
    return path;
  }

  ScratchFolder scratch_;
};

std::string FileDigest(const std::string& path, bool expectedResult) {
  char digest[33];
  // The filler keeps a buffer that was never written from passing as an empty digest.
  std::memset(digest, '?', sizeof digest);
  EXPECT_EQ(expectedResult, Md5FileHex(path.c_str(), digest)) << path;
  EXPECT_LE(std::strlen(digest), 32u);
  return digest;
}

TEST_F(Md5FileTest, EmptyFileGivesTheEmptyDigest) {
  const std::string path = WriteTestFile("empty.bin", "");
  EXPECT_EQ("D41D8CD98F00B204E9800998ECF8427E", FileDigest(path, true));
}

TEST_F(Md5FileTest, FileDigestEqualsMemoryDigest) {
  EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72",
            FileDigest(WriteTestFile("abc.txt", "abc"), true));

  std::string data(300001, '\0');
  // i * 131 alone would repeat every 256 bytes; i / 7 shifts the pattern, so pieces read twice or
  // out of order change the digest.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + i / 7);
  char expected[33];
  Md5Hex(data.data(), data.size(), expected);
  EXPECT_EQ(expected, FileDigest(WriteTestFile("big.bin", data), true));
}

TEST_F(Md5FileTest, AnotherReaderDoesNotStopUs) {
  const std::string path = WriteTestFile("shared.txt", "abc");
  // This handle shares reading only, so Md5FileHex must ask for no write access and must itself
  // share reading.
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, reader);
  EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72", FileDigest(path, true));
  CloseHandle(reader);
}

TEST_F(Md5FileTest, UnopenableFileGivesEmptyText) {
  // Missing file, missing folder, a folder, and a file someone holds without sharing.
  EXPECT_EQ("", FileDigest(scratch_.Path() + "\\missing.bin", false));
  EXPECT_EQ("", FileDigest(scratch_.Path() + "\\no such folder\\x.bin", false));
  EXPECT_EQ("", FileDigest(scratch_.Path(), false));

  const std::string path = WriteTestFile("locked.bin", "abc");
  // Share mode 0 makes any second open fail until the handle is closed.
  HANDLE owner = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, owner);
  EXPECT_EQ("", FileDigest(path, false));
  CloseHandle(owner);

  // And an empty text matches no manifest digest.
  char digest[33];
  // The digest compared against is that of an empty file: a missing file must not pass for one.
  Md5FileHex((scratch_.Path() + "\\missing.bin").c_str(), digest);
  EXPECT_FALSE(DigestTextsMatch(digest, "D41D8CD98F00B204E9800998ECF8427E"));
}

}  // namespace
