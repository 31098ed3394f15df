/*
 * Checks three helpers for SHA-256 digests in text form: one writes 32 bytes as text, one
 * recognises well-formed text, one compares two texts. The tests share kAbc, a digest of 64
 * uppercase digits, and derive bad inputs from it by cutting, extending or replacing a character.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "updater/transfer/Sha256.h"

using namespace patchling;

namespace {

const char kAbc[] = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

TEST(Sha256TextTest, DigestBytesBecomeUppercaseText) {
  const unsigned char digest[32] = {0xBA, 0x78, 0x16, 0xBF, 0x8F, 0x01, 0xCF, 0xEA, 0x41, 0x41, 0x40,
                                    0xDE, 0x5D, 0xAE, 0x22, 0x23, 0xB0, 0x03, 0x61, 0xA3, 0x96, 0x17,
                                    0x7A, 0x9C, 0xB4, 0x10, 0xFF, 0x61, 0xF2, 0x00, 0x15, 0xAD};
  char text[65];
  // Leaves no zero byte in the buffer by chance, so the comparison passes only if FormatSha256Text
  // itself writes the terminator into text[64].
  std::memset(text, '?', sizeof text);
  FormatSha256Text(digest, text);
  EXPECT_STREQ(kAbc, text);
}

TEST(Sha256TextTest, WellFormedTextIsExactly64HexDigits) {
  const std::string lower = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  const struct {
    std::string text;
    bool expected;
  } cases[] = {
      {kAbc, true},
      {lower, true},
      {std::string(kAbc).substr(0, 63), false},
      {std::string(kAbc) + "0", false},
      {std::string(kAbc).replace(10, 1, "G"), false},
      {std::string(kAbc).replace(63, 1, " "), false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, IsSha256Text(c.text.data(), c.text.size())) << c.text;
  }
}

TEST(Sha256TextTest, TextsMatchIgnoringCaseOverTheFirst64Characters) {
  const std::string lower = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  const struct {
    std::string a, b;
    bool expected;
  } cases[] = {
      {kAbc, kAbc, true},
      {kAbc, lower, true},
      {kAbc, std::string(kAbc) + "trailing", true},  // a 64-character field
      {kAbc, std::string(kAbc).replace(63, 1, "C"), false},
      {kAbc, std::string(kAbc).substr(0, 40), false},  // ends early
      {"", "", false},                                   // empty matches nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, Sha256TextsMatch(c.a.c_str(), c.b.c_str())) << c.a << " / " << c.b;
  }
  // A null text is an ordinary mismatch, with the same result as a text that ends early.
  EXPECT_FALSE(Sha256TextsMatch(nullptr, kAbc));
}

}  // namespace
