// The signature check of manifests with CryptoAPI, against keys and signatures that
// the openssl command made at build time (see engine/TrustFixtures.cmake).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "updater/BuildSettings.h"
#include "updater/tests/win/TestSupport.h"
#include "updater/engine/Manifest.h"
#include "updater/engine/ManifestExpiry.h"
#include "updater/engine/ManifestSignature.h"
#include "updater/engine/ManifestTrust_win.h"

using namespace patchling;

namespace {

const char kMarker[] = "@RSM-DVD Update@\r\n";
const char kGapText[] = "Anything between the frame and the first section is ignored.\r\n";

// ASSERT macros need a void function, hence EXPECT: after a failed read the test goes on with
// whatever it got.
std::string ReadBuildFile(const char* relative) {
  const std::string path = std::string("Z:") + PATCHLING_TEST_BUILD_DIR + "/" + relative;
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
  return bytes;
}

std::string LineFor(const std::string& signature) {
  return FormatSignatureLine(reinterpret_cast<const unsigned char*>(signature.data()),
                             signature.size());
}

// The result of the split is not looked at, so a body that is no manifest still reaches
// CheckManifestTrust with whatever layout is left. Sizes come from the string, which makes a zero
// byte in the body count as content.
ManifestTrust Check(const std::string& body) {
  ManifestLayout layout;
  SplitManifest(body.data(), body.size(), kMarker, layout);  // a failed split leaves no gap
  return CheckManifestTrust(body.data(), body.size(), layout);
}

// Tests start from body_, the unsigned manifest, and build variants by inserting a signature line
// at an offset. frameEnd_ is just after the closing marker and gapTextEnd_ is where the first
// section begins; the gap lies between them. The publisher's key is in force until a test sets
// another.
class ManifestTrustTest : public testing::Test {
protected:
  void SetUp() override {
    body_ = ReadBuildFile("fixtures/trust/manifest.body");
    publisherSignature_ = ReadBuildFile("fixtures/trust/manifest.publisher.sig");
    strangerSignature_ = ReadBuildFile("fixtures/trust/manifest.stranger.sig");
    publisherKey_ = ReadBuildFile("test-keys/publisher-public.pem");
    strangerKey_ = ReadBuildFile("test-keys/stranger-public.pem");
    // A signature is as long as its key's modulus: 3072 / 8 = 384 and 2048 / 8 = 256 bytes. The
    // lengths differ, so mixed-up fixtures stop here.
    ASSERT_EQ(384u, publisherSignature_.size());  // RSA 3072
    ASSERT_EQ(256u, strangerSignature_.size());   // RSA 2048
    ASSERT_NE(std::string::npos, publisherKey_.find("BEGIN PUBLIC KEY"));
    // Searching from 1 passes over the opening marker at offset 0 and lands on the closing one.
    frameEnd_ = body_.find(kMarker, 1) + std::strlen(kMarker);
    gapTextEnd_ = frameEnd_ + std::strlen(kGapText);
    // The offsets are computed from kGapText, so they are only right if the fixture holds exactly
    // this text.
    ASSERT_EQ(kGapText, body_.substr(frameEnd_, std::strlen(kGapText)));
    ASSERT_EQ("[Item]\r\n", body_.substr(gapTextEnd_, 8));
    SetManifestKeyForTesting(publisherKey_.c_str());
  }
  // Key and clock are set through free functions, not members, so a change left behind would reach
  // the next test.
  void TearDown() override {
    ResetManifestKeyForTesting();
    SetManifestClockForTesting(0);
  }

  std::string InsertAt(size_t offset, const std::string& line) const {
    std::string body = body_;
    body.insert(offset, line);
    return body;
  }
  // The manifest as the publisher serves it: the line right after the closing frame.
  std::string Signed() const { return InsertAt(frameEnd_, LineFor(publisherSignature_)); }

  std::string body_;
  std::string publisherSignature_, strangerSignature_;
  std::string publisherKey_, strangerKey_;
  size_t frameEnd_ = 0;
  size_t gapTextEnd_ = 0;
};

// One signature verifies with its line at either place, so the line itself cannot be part of the
// signed bytes.
TEST_F(ManifestTrustTest, SignatureLineAnywhereAtALineStartInTheGapVerifies) {
  EXPECT_TRUE(ManifestKeyBuiltIn());
  EXPECT_EQ(ManifestTrust::Verified, Check(Signed()));
  // After the gap's own text, right before the first section.
  EXPECT_EQ(ManifestTrust::Verified, Check(InsertAt(gapTextEnd_, LineFor(publisherSignature_))));
}

// The signature is the valid one throughout; only its place is wrong. A section header with its
// line break is 8 bytes, so + 8 lands on the first line inside a section, while frameEnd_ + 8
// falls right after the word "Anything".
TEST_F(ManifestTrustTest, SignatureLineOutsideTheGapIsRefused) {
  const std::string line = LineFor(publisherSignature_);
  const size_t closingFrame = body_.find(kMarker, 1);
  const size_t secondSection = body_.find("[Item]\r\n", gapTextEnd_ + 1);
  const struct {
    const char* where;
    size_t offset;
  } cases[] = {
      {"in the description", closingFrame},
      {"in the first section", gapTextEnd_ + 8},
      {"in the second section", secondSection + 8},
      {"at the end of the body", body_.size()},
      {"in the gap, but not at a line start", frameEnd_ + 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ManifestTrust::Refused, Check(InsertAt(c.offset, line))) << c.where;
  }
}

TEST_F(ManifestTrustTest, DamagedMissingOrForeignSignaturesAreRefused) {
  const std::string valid = LineFor(publisherSignature_);
  std::string changedByte = publisherSignature_;
  changedByte[changedByte.size() - 1] ^= 0x01;
  std::string lowerCase = valid;
  lowerCase[0] = 's';
  std::string bareLineFeed = valid;
  // Removes the carriage return and leaves the line feed.
  bareLineFeed.erase(bareLineFeed.size() - 2, 1);
  std::string withBlank = valid;
  // "Signature=" takes 10 characters, so offset 20 is ten characters into the value.
  withBlank.insert(20, " ");
  // Cutting 6 takes the line break and four base64 characters: the rest is still whole groups of
  // four, but decodes to 381 bytes instead of 384. Cutting 3 takes one base64 character and leaves
  // a broken group.
  const struct {
    const char* what;
    std::string gap;
  } cases[] = {
      {"no signature line", ""},
      {"an empty value", "Signature=\r\n"},
      {"four characters short", valid.substr(0, valid.size() - 6) + "\r\n"},
      {"one character short", valid.substr(0, valid.size() - 3) + "\r\n"},
      {"one signature byte changed", LineFor(changedByte)},
      {"the key in lower case", lowerCase},
      {"a bare line feed", bareLineFeed},
      {"a blank in the base64", withBlank},
      {"two signature lines", valid + valid},
      {"signed with another key", LineFor(strangerSignature_)},
      {"the signature twice over", LineFor(publisherSignature_ + publisherSignature_)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ManifestTrust::Refused, Check(InsertAt(frameEnd_, c.gap))) << c.what;
  }
}

// Flips the lowest bit of one byte at a time, in the signature line as well as in the manifest.
// The 384 signature bytes fill exactly 512 base64 characters, without padding or unused bits, so
// each of those characters matters too. ASSERT stops at the first accepted change because the
// message prints the whole body.
TEST_F(ManifestTrustTest, EveryChangedByteOfTheSignedContentIsRefused) {
  const std::string signedBody = Signed();
  ASSERT_EQ(ManifestTrust::Verified, Check(signedBody));
  for (size_t i = 0; i < signedBody.size(); ++i) {
    for (const unsigned char flip : {0x01}) {
      std::string changed = signedBody;
      changed[i] = static_cast<char>(changed[i] ^ flip);
      ASSERT_EQ(ManifestTrust::Refused, Check(changed))
          << "byte " << i << " xor " << int(flip) << " in " << changed;
    }
  }
}

// The signature line stays intact in these cases. The last one erases just behind it, which shows
// that the gap text is signed although the reader ignores it.
TEST_F(ManifestTrustTest, AddedOrRemovedContentIsRefused) {
  const std::string signedBody = Signed();
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"a section added", signedBody + "[Item]\r\nFile=Reelsmith.exe\r\nSize=1\r\nVersion=9.9.9.9\r\n"},
      {"a line end added", signedBody + "\r\n"},
      {"a zero byte added", signedBody + std::string(1, '\0')},
      {"the last section removed", signedBody.substr(0, signedBody.rfind("[Item]\r\n"))},
      {"the last byte removed", signedBody.substr(0, signedBody.size() - 1)},
      {"the gap text removed",
       Signed().erase(frameEnd_ + LineFor(publisherSignature_).size(), std::strlen(kGapText))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ManifestTrust::Refused, Check(c.body)) << c.what;
  }
}

TEST_F(ManifestTrustTest, TheKeyDecides) {
  const std::string signedBody = Signed();
  SetManifestKeyForTesting(strangerKey_.c_str());
  EXPECT_EQ(ManifestTrust::Refused, Check(signedBody));
  EXPECT_EQ(ManifestTrust::Verified, Check(InsertAt(frameEnd_, LineFor(strangerSignature_))));

  // A key CryptoAPI cannot import refuses everything rather than letting it through.
  std::string damagedKey = publisherKey_;
  // Puts a character base64 does not have into the first line of key data and leaves the PEM
  // header as it was.
  damagedKey[damagedKey.find('\n') + 40] = '*';
  for (const std::string& key : {std::string("not a key"), damagedKey, std::string(5000, 'A')}) {
    SetManifestKeyForTesting(key.c_str());
    // A key that cannot be used still counts as built in. Otherwise the check would answer
    // Unsigned and the manifest would be used unchecked.
    EXPECT_TRUE(ManifestKeyBuiltIn());
    EXPECT_EQ(ManifestTrust::Refused, Check(signedBody)) << key;
  }
}

TEST_F(ManifestTrustTest, WithoutAKeyEveryManifestIsUsedAsItIs) {
  SetManifestKeyForTesting(nullptr);
  EXPECT_FALSE(ManifestKeyBuiltIn());
  for (const std::string& body : {Signed(), body_, InsertAt(frameEnd_, "Signature=junk\r\n"),
                                  std::string("<html>not a manifest</html>")}) {
    EXPECT_EQ(ManifestTrust::Unsigned, Check(body)) << body;
  }

  // The test build itself is configured without a key.
  ResetManifestKeyForTesting();
  EXPECT_EQ(PATCHLING_PUBLIC_KEY_PEM[0] != '\0', ManifestKeyBuiltIn());
}

TEST_F(ManifestTrustTest, SignedManifestWithASectionWithoutSha256IsRefused) {
  // Signed correctly, but its second file would be checked by MD5 alone.
  std::string body = ReadBuildFile("fixtures/trust/no-sha256.body");
  const std::string signature = ReadBuildFile("fixtures/trust/no-sha256.publisher.sig");
  // E3B0 begins the SHA-256 of empty data; its absence confirms that the fixture lacks that
  // digest.
  ASSERT_EQ(std::string::npos, body.find("SHA256=E3B0"));
  // frameEnd_ was measured in manifest.body, so this fixture needs its closing marker at the same
  // offset; a misplaced line would be refused for the wrong reason.
  body.insert(frameEnd_, LineFor(signature));
  EXPECT_EQ(ManifestTrust::Refused, Check(body));
  SetManifestKeyForTesting(nullptr);
  EXPECT_EQ(ManifestTrust::Unsigned, Check(body));
}

// The last body keeps its closing marker and a valid signature line; only the opening marker is
// cut off.
TEST_F(ManifestTrustTest, ABodyThatIsNoManifestIsRefusedWhenAKeyIsBuiltIn) {
  for (const std::string& body : {std::string(), std::string("<html>502 Bad Gateway</html>"),
                                  Signed().substr(std::strlen(kMarker))}) {
    EXPECT_EQ(ManifestTrust::Refused, Check(body)) << body;
  }
}

// The expiry second itself still verifies; refusal begins one second later.
TEST_F(ManifestTrustTest, ASignedExpiryTimeEndsTheManifestsTrust) {
  std::string body = ReadBuildFile("fixtures/trust/expiring.body");
  const std::string signature = ReadBuildFile("fixtures/trust/expiring.publisher.sig");
  body.insert(frameEnd_, LineFor(signature));
  const int64_t expiry = SecondsSinceEpoch(2030, 1, 1, 0, 0, 0);
  const struct {
    const char* when;
    int64_t now;
    ManifestTrust expected;
  } cases[] = {
      {"long before", SecondsSinceEpoch(2026, 12, 16, 12, 0, 0), ManifestTrust::Verified},
      {"at the second", expiry, ManifestTrust::Verified},
      {"a second after", expiry + 1, ManifestTrust::Refused},
      {"years after", SecondsSinceEpoch(2041, 6, 1, 0, 0, 0), ManifestTrust::Refused},
  };
  for (const auto& c : cases) {
    SetManifestClockForTesting(c.now);
    EXPECT_EQ(c.expected, Check(body)) << c.when;
  }
  // The line is signed: moving the time on breaks the signature.
  SetManifestClockForTesting(expiry + 1);
  // 2099 lies ahead of the clock set above, so the refusal can only come from the signature, not
  // from the time.
  std::string later = body;
  later.replace(later.find("2030-01-01"), 10, "2099-01-01");
  EXPECT_EQ(ManifestTrust::Refused, Check(later));
  // A manifest signed without the line never expires; without a key none is read.
  EXPECT_EQ(ManifestTrust::Verified, Check(Signed()));
  SetManifestKeyForTesting(nullptr);
  EXPECT_EQ(ManifestTrust::Unsigned, Check(body));
}

}  // namespace
