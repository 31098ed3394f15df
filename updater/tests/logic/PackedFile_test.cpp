/*
 * Checks the packed body format by packing generated bytes, unpacking them again and comparing,
 * and by unpacking two stored fixtures. Most cases start from a body that unpacks correctly and
 * then change a header field, the length or the manifest size, so a failure points at that one
 * change. UnpackPrefix is the common way into the decoder, and it needs the manifest size as well
 * as the body because the header must agree with it. Generated data depends only on length and
 * seed, so each run sees the same bytes.
 */
#include "updater/transfer/PackedFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace patchling;

namespace {

using Bytes = std::vector<unsigned char>;

// Incompressible bytes from a fixed linear congruential sequence.
Bytes NoiseBytes(size_t length, uint32_t seed) {
  Bytes data(length);
  for (size_t i = 0; i < length; ++i) {
    // The multiplication wraps modulo 2^32. The top byte is taken because the low bits of such a
    // sequence repeat after very short periods, which would give the encoder something to match.
    seed = seed * 1103515245u + 12345u;
    data[i] = static_cast<unsigned char>(seed >> 24);
  }
  return data;
}

// Text-like bytes: words from a small vocabulary, so the encoder finds matches.
Bytes WordBytes(size_t length, uint32_t seed) {
  static const char* const kWords[] = {"update ", "staged ", "digest ", "LZMA ",
                                       "manifest\r\n", "Reelsmith ", "0123 "};
  Bytes data;
  data.reserve(length);
  while (data.size() < length) {
    seed = seed * 1103515245u + 12345u;
    // The length test inside the loop cuts the last word short, so the result has exactly the
    // requested length.
    for (const char* w = kWords[(seed >> 16) % 7]; *w && data.size() < length; ++w)
      data.push_back(static_cast<unsigned char>(*w));
  }
  return data;
}

// A missing fixture records a failure without ending the test and returns an empty body. Callers
// therefore assert on the size before they index into the result.
Bytes ReadFixture(const char* name) {
  std::string path = std::string(PATCHLING_TEST_BUILD_DIR) + "/fixtures/packed/" + name;
#ifdef _WIN32
  path = "Z:" + path;  // Wine's drive for the Linux root
#endif
  Bytes data;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "fixture missing: " << path;
    return data;
  }
  unsigned char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) != 0)
    data.insert(data.end(), chunk, chunk + n);
  std::fclose(file);
  return data;
}

// Overwrites four bytes in place, low byte first, and never grows the body, so offset + 4 must not
// exceed its size. The tests use offset 6 for the dictionary size and offset 10 for the low half
// of the 64-bit unpacked size.
void PutLe32(Bytes& body, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) body[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t Size32(const Bytes& data) { return static_cast<uint32_t>(data.size()); }

// Unpacks the first `length` bytes of `body` from an exact-size heap copy, so that the
// sanitizer catches any read past the body.
bool UnpackPrefix(const Bytes& body, size_t length, uint32_t manifestSize, Bytes& output) {
  // The length must not exceed body.size(), or the end iterator would lie outside the vector.
  Bytes exact(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
  return UnpackBody(exact.data(), exact.size(), manifestSize, output);
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed pack
// the caller goes on with whatever PackBody left in the vector.
Bytes PackOrFail(const Bytes& data, const PackSettings& settings = PackSettings()) {
  Bytes packed;
  EXPECT_TRUE(PackBody(data.data(), data.size(), packed, settings));
  return packed;
}

TEST(PackedFileTest, OnlyABodyOfAnotherSizeThanTheManifestIsPacked) {
  struct Case {
    size_t bodyLength;
    uint32_t manifestSize;
    bool packed;
  };
  const Case kCases[] = {
      {0, 0, false},     {100, 0, false},  // the manifest gives no size
      {18, 18, false},   {1000, 1000, false},
      {0, 1000, true},   {17, 1000, true},   {999, 1000, true}, {1001, 1000, true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.packed, IsPackedBody(c.bodyLength, c.manifestSize))
        << c.bodyLength << " bytes against " << c.manifestSize;
  }
  // A real packed body that happens to have the manifest size is the file itself.
  const Bytes packed = PackOrFail(WordBytes(5000, 1));
  // Comparing five bytes takes in the literal's terminating zero, which is part of the tag.
  ASSERT_EQ(0, std::memcmp(packed.data(), "LZMA", 5));
  EXPECT_FALSE(IsPackedBody(packed.size(), Size32(packed)));
}

TEST(PackedFileTest, RoundTripsWithAnyAcceptedProperties) {
  struct Case {
    int lc, lp, pb;
    // Expected value of (pb * 5 + lp) * 9 + lc. For lc 3, lp 0, pb 2 that is 10 * 9 + 3 = 93, or
    // 0x5D; for 8, 4, 4 it is 24 * 9 + 8 = 224.
    unsigned char propertiesByte;
  };
  const Case kCases[] = {
      {3, 0, 2, 0x5D},  // the common setting
      {0, 0, 0, 0x00},
      {4, 4, 0, 40},  // lc + lp above 4, which some decoders refuse
      {0, 4, 4, 216},
      {8, 4, 4, 224},  // the largest value below 225
  };
  const Bytes inputs[] = {Bytes(1, 'x'), WordBytes(70000, 2), NoiseBytes(3000, 3)};
  for (const Case& c : kCases) {
    PackSettings settings;
    settings.lc = c.lc;
    settings.lp = c.lp;
    settings.pb = c.pb;
    for (const Bytes& data : inputs) {
      SCOPED_TRACE(testing::Message() << "lc " << c.lc << " lp " << c.lp << " pb " << c.pb
                                      << ", " << data.size() << " bytes");
      const Bytes packed = PackOrFail(data, settings);
      // Has to stop the test on failure, since byte 5 is read below.
      ASSERT_GE(packed.size(), kPackedHeaderSize);
      EXPECT_EQ(0, std::memcmp(packed.data(), "LZMA", 5));
      EXPECT_EQ(c.propertiesByte, packed[5]);
      ASSERT_TRUE(IsPackedBody(packed.size(), Size32(data)));
      Bytes output;
      ASSERT_TRUE(UnpackPrefix(packed, packed.size(), Size32(data), output));
      EXPECT_TRUE(output == data);
    }
  }
}

TEST(PackedFileTest, DecodesBodiesPackedByXz) {
  const Bytes plain = ReadFixture("plain.bin");
  ASSERT_GT(plain.size(), 10000u);
  struct Fixture {
    const char* name;
    unsigned char propertiesByte;
  };
  // 0x12 is 18, which is (0 * 5 + 2) * 9 + 0 for lc 0, lp 2, pb 0.
  const Fixture kFixtures[] = {{"xz-default.zip", 0x5D}, {"xz-lc0-lp2-pb0.zip", 0x12}};
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    const Bytes packed = ReadFixture(f.name);
    ASSERT_GT(packed.size(), kPackedHeaderSize);
    EXPECT_EQ(f.propertiesByte, packed[5]);
    EXPECT_LT(packed.size(), plain.size() / 2);  // really packed, not stored
    Bytes output;
    ASSERT_TRUE(UnpackPrefix(packed, packed.size(), Size32(plain), output));
    EXPECT_TRUE(output == plain);
  }
}

TEST(PackedFileTest, RejectsBadHeadersAndShortBodies) {
  const Bytes data = WordBytes(20000, 4);
  const Bytes good = PackOrFail(data);
  Bytes output;
  // The untouched body must unpack first; otherwise the rejections below would prove nothing.
  ASSERT_TRUE(UnpackPrefix(good, good.size(), Size32(data), output));

  struct Case {
    const char* name;
    // Takes all three inputs by reference, so a case can damage the bytes, shorten the body or
    // change what the manifest says.
    std::function<void(Bytes& body, size_t& length, uint32_t& manifestSize)> spoil;
  };
  // Bytes 0-4 hold the tag, 5 the properties, 6-9 the dictionary size, 10-17 the unpacked size,
  // and the coded data starts at 18. Setting byte 14 to 1 adds 2^32 while the low half still reads
  // 20000, so a check of only 32 bits would let it through. 0xE1 is 225, the first properties
  // value out of range.
  const Case kCases[] = {
      {"tag end not zero", [](Bytes& b, size_t&, uint32_t&) { b[4] = '!'; }},
      {"tag end a space", [](Bytes& b, size_t&, uint32_t&) { b[4] = ' '; }},
      {"tag misspelt", [](Bytes& b, size_t&, uint32_t&) { b[3] = 'B'; }},
      {"tag in lower case", [](Bytes& b, size_t&, uint32_t&) { b[0] = 'l'; }},
      {"unpacked size one more", [](Bytes& b, size_t&, uint32_t& m) { PutLe32(b, 10, m + 1); }},
      {"manifest size one less", [](Bytes&, size_t&, uint32_t& m) { m -= 1; }},
      {"unpacked size 2^32 + manifest size", [](Bytes& b, size_t&, uint32_t&) { b[14] = 1; }},
      {"unpacked size top bit", [](Bytes& b, size_t&, uint32_t&) { b[17] = 0x80; }},
      {"unpacked size unknown (all ones)",
       [](Bytes& b, size_t&, uint32_t&) { std::memset(b.data() + 10, 0xFF, 8); }},
      {"properties 0xE1", [](Bytes& b, size_t&, uint32_t&) { b[5] = 0xE1; }},
      {"properties 0xFF", [](Bytes& b, size_t&, uint32_t&) { b[5] = 0xFF; }},
      {"range coder does not start with zero", [](Bytes& b, size_t&, uint32_t&) { b[18] = 1; }},
      {"header only", [](Bytes&, size_t& n, uint32_t&) { n = 18; }},
      {"header without last byte", [](Bytes&, size_t& n, uint32_t&) { n = 17; }},
      {"tag only", [](Bytes&, size_t& n, uint32_t&) { n = 5; }},
      {"tag without its zero", [](Bytes&, size_t& n, uint32_t&) { n = 4; }},
      {"empty", [](Bytes&, size_t& n, uint32_t&) { n = 0; }},
  };
  for (const Case& c : kCases) {
    Bytes body = good;
    size_t length = body.size();
    uint32_t manifestSize = Size32(data);
    c.spoil(body, length, manifestSize);
    // Filled beforehand so that an empty output shows the failed call cleared it, not that it was
    // never touched.
    output.assign(3, 'x');
    EXPECT_FALSE(UnpackPrefix(body, length, manifestSize, output)) << c.name;
    EXPECT_TRUE(output.empty()) << c.name;
  }
}

TEST(PackedFileTest, StreamThatRunsOutBeforeTheUnpackedSizeFails) {
  const Bytes inputs[] = {NoiseBytes(65536, 5), WordBytes(65536, 6)};
  for (const Bytes& data : inputs) {
    const Bytes packed = PackOrFail(data);
    const size_t dataLength = packed.size() - kPackedHeaderSize;
    // Bytes removed from the end. The last two cuts leave five bytes and one byte of coded data;
    // the range coder needs five just to start.
    const size_t kCuts[] = {1, 2, 5, 16, dataLength / 2, dataLength - 5, dataLength - 1};
    for (size_t cut : kCuts) {
      Bytes output;
      EXPECT_FALSE(UnpackPrefix(packed, packed.size() - cut, Size32(data), output))
          << data.size() << " bytes packed into " << packed.size() << ", " << cut
          << " cut off";
      EXPECT_TRUE(output.empty());
    }
  }
}

TEST(PackedFileTest, EndMarkerBeforeTheUnpackedSizeLeavesZeros) {
  // xz ends its data with an end marker. With a header (and manifest) that claims more
  // bytes than the stream holds, the area is filled as far as the stream goes; the
  // rest stays zero for the digest check to catch.
  const Bytes plain = ReadFixture("plain.bin");
  Bytes packed = ReadFixture("xz-default.zip");
  ASSERT_GT(packed.size(), kPackedHeaderSize);
  const uint32_t claimed = Size32(plain) + 100;
  // Rewrites only the low half of the unpacked size; the upper four bytes stay as the fixture has
  // them. The same number is passed as manifest size, so the header check passes and the stream
  // itself is what falls short.
  PutLe32(packed, 10, claimed);
  Bytes output;
  ASSERT_TRUE(UnpackPrefix(packed, packed.size(), claimed, output));
  ASSERT_EQ(claimed, output.size());
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), output.begin()));
  EXPECT_EQ(Bytes(100, 0), Bytes(output.begin() + plain.size(), output.end()));
}

TEST(PackedFileTest, DictionarySizeFieldPlaysNoPart) {
  // A block of noise twice: the second copy is one match 96 KiB back, far beyond the
  // smallest dictionary a header can state.
  const Bytes noise = NoiseBytes(96 * 1024, 7);
  Bytes data = noise;
  data.insert(data.end(), noise.begin(), noise.end());
  const Bytes good = PackOrFail(data);
  // The limit is 196608 * 6 / 10 = 117964 bytes. One copy of the noise takes about 98304, so the
  // body fits only if the second copy was coded as a match.
  ASSERT_LT(good.size(), data.size() * 6 / 10) << "the far match was not used";

  // The match reaches back 98304 bytes. The first three values are smaller than that and would
  // break decoding if the field set the window; the last two are larger.
  const uint32_t kFieldValues[] = {0, 4096, 65536, Size32(data) - 1, 0xFFFFFFFF};
  for (uint32_t field : kFieldValues) {
    Bytes body = good;
    PutLe32(body, 6, field);
    Bytes output;
    EXPECT_TRUE(UnpackPrefix(body, body.size(), Size32(data), output) && output == data)
        << "dictionary size field " << field;
  }
}

TEST(PackedFileTest, PackRefusesSettingsOutsideTheFormat) {
  struct Case {
    int level, lc, lp, pb;
  };
  // Each row breaks one limit: lc at most 8, lp and pb at most 4, no negative lc, and a level from
  // 0 to 9.
  const Case kCases[] = {{5, 9, 0, 2}, {5, 3, 5, 2}, {5, 3, 0, 5},
                         {5, -1, 0, 2}, {-1, 3, 0, 2}, {10, 3, 0, 2}};
  const Bytes data = WordBytes(1000, 8);
  for (const Case& c : kCases) {
    PackSettings settings;
    settings.level = c.level;
    settings.lc = c.lc;
    settings.lp = c.lp;
    settings.pb = c.pb;
    Bytes packed(3, 'x');
    EXPECT_FALSE(PackBody(data.data(), data.size(), packed, settings))
        << "level " << c.level << " lc " << c.lc << " lp " << c.lp << " pb " << c.pb;
    EXPECT_TRUE(packed.empty());
  }
}

}  // namespace
