#include "updater/transfer/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace patchling;

namespace {

std::string HexOf(const void* data, size_t length) {
  char digest[33];
  std::memset(digest, '?', sizeof digest);
  Md5Hex(data, length, digest);
  EXPECT_EQ('\0', digest[32]);
  return std::string(digest, 32);
}

// Bytes (i * 31 + 7) mod 256: every byte value, no alignment with the 64-byte blocks.
std::vector<unsigned char> Pattern(size_t length) {
  std::vector<unsigned char> data(length);
  for (size_t i = 0; i < length; ++i) data[i] = static_cast<unsigned char>(i * 31 + 7);
  return data;
}

// Expected digests below were computed with coreutils md5sum, not with this code.
struct TextVector {
  const char* text;
  const char* digest;
};

const TextVector kRfc1321Suite[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"1234567890123456789012345678901234567890"
     "1234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

TEST(Md5Test, Rfc1321Suite) {
  for (const TextVector& v : kRfc1321Suite) {
    EXPECT_EQ(v.digest, HexOf(v.text, std::strlen(v.text))) << '"' << v.text << '"';
  }
}

struct LengthVector {
  size_t length;
  const char* digest;
};

// Around the final-block boundaries: up to 55 bytes the 0x80 and the bit count fit in
// the last block, from 56 they need one more.
const LengthVector kPatternDigests[] = {
    {55, "C9E512626618C9980EF21A96597AF94C"},  {56, "ECDE7CAA08E9F5657C863DF107CAC60A"},
    {57, "B17B1A018DD6A4D1EDDA8ACA15F17846"},  {63, "2F0301069E1C40AF7F6C8F843B1B13F2"},
    {64, "B6BF87C24B1BC334E2541387A92B981B"},  {65, "F168246F08B6134D66BD2A10343FA9F1"},
    {119, "D5DC3D8264DE3AA24DEE105910EE27FE"}, {120, "BCC139B3848923904860D1EEFD6E5923"},
    {127, "27670172396247FA5F68637F13F8933D"}, {128, "3E85B70FFC8DF5C735ECF2A8F14F1BEE"},
    {1000, "2B1E78D5765DE9E10495A01412A1CF22"},
};

TEST(Md5Test, FinalBlockBoundaries) {
  for (const LengthVector& v : kPatternDigests) {
    // An exact-size heap copy, so a read past the end is caught by the sanitizer.
    const std::vector<unsigned char> data = Pattern(v.length);
    EXPECT_EQ(v.digest, HexOf(data.data(), data.size())) << v.length << " bytes";
  }
}

TEST(Md5Test, UnalignedInputGivesSameDigest) {
  const std::vector<unsigned char> data = Pattern(1000);
  std::vector<unsigned char> shifted(data.size() + 8);
  for (size_t offset = 1; offset < 8; ++offset) {
    std::memcpy(shifted.data() + offset, data.data(), data.size());
    EXPECT_EQ("2B1E78D5765DE9E10495A01412A1CF22",
              HexOf(shifted.data() + offset, data.size()))
        << "offset " << offset;
  }
}

TEST(Md5Test, IncrementalFeedingMatchesOneCall) {
  const size_t kLength = 1048583;  // 1 MiB + 7: not a whole number of blocks
  const char* const kExpected = "CBD872011034AEAC1BC122B14A389F88";
  const std::vector<unsigned char> data = Pattern(kLength);
  ASSERT_EQ(kExpected, HexOf(data.data(), data.size()));

  const size_t kPieceSizes[] = {1, 3, 55, 63, 64, 65, 4096, 100000};
  Md5Context context;
  Md5Init(context);
  for (size_t piece : kPieceSizes) {
    for (size_t pos = 0; pos < kLength; pos += piece) {
      const size_t n = (kLength - pos < piece) ? kLength - pos : piece;
      Md5Update(context, data.data() + pos, n);
      Md5Update(context, data.data() + pos, 0);  // empty updates change nothing
    }
    unsigned char digest[16];
    Md5Final(context, digest);  // also makes the context ready for the next round
    char text[33];
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02X", digest[i]);
    EXPECT_STREQ(kExpected, text) << "pieces of " << piece;
  }
}

struct MatchCase {
  const char* a;
  const char* b;
  bool match;
};

const MatchCase kMatchCases[] = {
    {"900150983CD24FB0D6963F7D28E17F72", "900150983CD24FB0D6963F7D28E17F72", true},
    {"900150983CD24FB0D6963F7D28E17F72", "900150983cd24fb0d6963f7d28e17f72", true},
    {"900150983cd24fb0d6963f7d28e17f72", "900150983CD24FB0D6963F7D28E17F72", true},
    {"900150983CD24FB0D6963F7D28E17F72", "900150983Cd24Fb0D6963F7D28e17F72", true},
    // Only the first 32 characters count.
    {"900150983CD24FB0D6963F7D28E17F72", "900150983CD24FB0D6963F7D28E17F72 junk", true},
    {"900150983CD24FB0D6963F7D28E17F72", "900150983CD24FB0D6963F7D28E17F73", false},
    {"900150983CD24FB0D6963F7D28E17F72", "A00150983CD24FB0D6963F7D28E17F72", false},
    {"900150983CD24FB0D6963F7D28E17F72", "D41D8CD98F00B204E9800998ECF8427E", false},
    // Case folding is not closeness: 'F' and 'f' match, 'F' and 'G' do not.
    {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG", false},
    // Texts that end early match nothing, not even each other.
    {"", "900150983CD24FB0D6963F7D28E17F72", false},
    {"900150983CD24FB0D6963F7D28E17F72", "", false},
    {"", "", false},
    {"900150983CD24FB0D6963F7D28E17F7", "900150983CD24FB0D6963F7D28E17F7", false},
    {"900150983CD24FB0D6963F7D28E17F7", "900150983CD24FB0D6963F7D28E17F72", false},
};

TEST(Md5Test, DigestTextsMatchIgnoringCaseOnly) {
  for (const MatchCase& c : kMatchCases) {
    EXPECT_EQ(c.match, DigestTextsMatch(c.a, c.b)) << '"' << c.a << "\" vs \"" << c.b << '"';
    EXPECT_EQ(c.match, DigestTextsMatch(c.b, c.a)) << '"' << c.b << "\" vs \"" << c.a << '"';
  }
}

TEST(Md5Test, ComputedDigestMatchesUnterminatedManifestField) {
  char computed[33];
  Md5Hex("abc", 3, computed);
  // The manifest keeps its digest as a 32-character field with no terminator; an
  // exact-size heap block lets the sanitizer catch a read past it.
  std::unique_ptr<char[]> field(new char[32]);
  std::memcpy(field.get(), "900150983cd24fb0d6963f7d28e17f72", 32);
  EXPECT_TRUE(DigestTextsMatch(computed, field.get()));
  field[31] = '0';
  EXPECT_FALSE(DigestTextsMatch(computed, field.get()));
  // An unreadable file gives an empty text, which must never count as valid.
  EXPECT_FALSE(DigestTextsMatch("", field.get()));
}

}  // namespace
