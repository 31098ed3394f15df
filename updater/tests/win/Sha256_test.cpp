/*
 * Checks SHA-256 over memory and over files, and the comparison of digest texts. Known vectors
 * establish the memory digest first; the file digest is then compared with it for the same bytes.
 * Files that cannot be read must report failure and give an empty text, which in turn must match
 * no digest.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "updater/tests/win/TestSupport.h"
#include "updater/transfer/Sha256.h"

using namespace patchling;

namespace {

std::string MemoryDigest(const std::string& data) {
  char digest[65];
  std::memset(digest, '?', sizeof digest);
  EXPECT_TRUE(Sha256Hex(data.data(), data.size(), digest));
  // strnlen stops at the end of the buffer, so a digest left without its terminator comes back as
  // 65 characters and fails the comparison.
  return std::string(digest, strnlen(digest, sizeof digest));
}

std::string FileDigest(const std::string& path, bool expectedResult) {
  char digest[65];
  std::memset(digest, '?', sizeof digest);
  EXPECT_EQ(expectedResult, Sha256FileHex(path.c_str(), digest)) << path;
  return std::string(digest, strnlen(digest, sizeof digest));
}

// Pseudo-random bytes, so that a digest over them exercises every byte value.
std::string Noise(size_t size) {
  std::string data(size, '\0');
  // The fixed seed gives the same bytes on each run. It must not be zero, since shifts and xors
  // would keep x at zero.
  uint32_t x = 2463534242u;
  for (char& c : data) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return data;
}

// The lengths matter for padding in 64-byte blocks. The third text has 56 bytes: with the end mark
// and the 8-byte length it needs 65, so a second block. A million bytes are exactly 15625 blocks,
// which leaves the padding a block of its own.
TEST(Sha256Test, KnownVectors) {
  const struct {
    std::string data;
    const char* digest;
  } cases[] = {
      {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
      {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
      {std::string(1000000, 'a'), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.digest, MemoryDigest(c.data)) << c.data.size() << " bytes";
  }
}

TEST(Sha256Test, FileDigestEqualsMemoryDigest) {
  ScratchFolder scratch;
  // Empty, tiny, and larger than the piece the file is read in.
  for (const std::string& data : {std::string(), std::string("abc"), Noise(300001)}) {
    const std::string path = scratch / "file.bin";
    ASSERT_TRUE(WriteFileBytes(path, data));
    EXPECT_EQ(MemoryDigest(data), FileDigest(path, true)) << data.size() << " bytes";
  }
  ASSERT_TRUE(WriteFileBytes(scratch / "abc.txt", "abc"));
  EXPECT_EQ("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
            FileDigest(scratch / "abc.txt", true));
}

TEST(Sha256Test, UnreadableFileGivesEmptyText) {
  ScratchFolder scratch;
  EXPECT_EQ("", FileDigest(scratch / "missing.bin", false));
  EXPECT_EQ("", FileDigest(scratch.Path(), false));

  const std::string path = scratch / "locked.bin";
  ASSERT_TRUE(WriteFileBytes(path, "abc"));
  // Sharing nothing, this handle blocks the open inside Sha256FileHex although the file exists.
  HANDLE owner = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, owner);
  EXPECT_EQ("", FileDigest(path, false));
  CloseHandle(owner);

  char digest[65];
  Sha256FileHex((scratch / "missing.bin").c_str(), digest);
  EXPECT_FALSE(Sha256TextsMatch(digest, "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"));
}

// Computed digests are in upper case, so the comparison has to ignore case, yet still tell "abc"
// from "abd".
TEST(Sha256Test, ManifestDigestInLowerCaseMatches) {
  const std::string computed = MemoryDigest("abc");
  EXPECT_TRUE(Sha256TextsMatch(computed.c_str(),
                               "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  EXPECT_FALSE(Sha256TextsMatch(computed.c_str(), MemoryDigest("abd").c_str()));
}

}  // namespace
