/*
 * Checks how a signature line is located, decoded and cut out of a manifest, and how strictly
 * base64 is read. The tests build a body from a frame, a gap and sections, split it, and hand the
 * layout to the signature search, which looks only in the gap. What is left after cutting the line
 * must equal the same manifest built without it. Other tests pin the base64 codec alone, compare
 * signed and unsigned output of the writer, and require a SHA256 in every section.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "updater/engine/Manifest.h"
#include "updater/engine/ManifestSignature.h"

using namespace patchling;

namespace {

const char kMarker[] = "@RSM Update@\r\n";
const char kSections[] =
    "[Item]\r\nFile=a.dll\r\nSHA256=BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\r\n"
    "Size=3\r\nVersion=1.0.0.1\r\n"
    "[Item]\r\nFile=b.ini\r\nSize=1\r\nVersion=1.0.0.2\r\n";

// The CR LF after the description belongs to the frame, not to the description. The gap follows
// the second marker directly, so its last bytes decide whether a signature line is complete before
// the first section begins.
std::string Manifest(const std::string& gap, const std::string& sections = kSections,
                     const std::string& description = "Notes") {
  return std::string(kMarker) + description + "\r\n" + kMarker + gap + sections;
}

struct Found {
  SignatureStatus status;
  ManifestSignature signature;
};

// The result of the split is ignored, so for a body without a frame the search runs on whatever
// layout is left and has to report Missing. The layout points into body, but lineStart and lineEnd
// are offsets and stay usable after it is gone.
Found Find(const std::string& body) {
  ManifestLayout layout;
  SplitManifest(body.data(), body.size(), kMarker, layout);
  Found found{SignatureStatus::Missing, ManifestSignature()};
  found.status = FindManifestSignature(body.data(), body.size(), layout, found.signature);
  return found;
}

std::string Bytes(const ManifestSignature& signature) {
  return std::string(reinterpret_cast<const char*>(signature.bytes), signature.size);
}

// Gives EXPECT_STREQ a readable status name to print on failure.
const char* Name(SignatureStatus status) {
  switch (status) {
    case SignatureStatus::Found: return "Found";
    case SignatureStatus::Missing: return "Missing";
    case SignatureStatus::Duplicate: return "Duplicate";
    case SignatureStatus::Malformed: return "Malformed";
  }
  return "?";
}

TEST(ManifestSignatureTest, LineAtALineStartInTheGapIsFoundAndLeftOutOfTheSignedBytes) {
  // In the last row a bare line feed comes before the signature line: that is enough to begin a
  // line, although the signature line itself must end in CR LF.
  const struct {
    const char* gap;      // before and after the line
    const char* after;
  } cases[] = {
      {"", ""},
      {"Ignored text\r\n", ""},
      {"", "More ignored text\r\n"},
      {"Odd\nline ends\n", "\r\n"},
  };
  for (const auto& c : cases) {
    const std::string line = "Signature=QUJD\r\n";
    const std::string body = Manifest(std::string(c.gap) + line + c.after);
    const Found found = Find(body);
    ASSERT_EQ(SignatureStatus::Found, found.status) << body;
    EXPECT_EQ("ABC", Bytes(found.signature));
    EXPECT_EQ(body.find(line), found.signature.lineStart);
    // lineEnd lies one past the CR LF. With an empty gap this 16 byte line spans 35 to 51, after
    // 14 bytes of marker, 5 of description, 2 of line end and 14 of marker.
    EXPECT_EQ(body.find(line) + line.size(), found.signature.lineEnd);
    EXPECT_EQ(Manifest(std::string(c.gap) + c.after),
              SignedContent(body.data(), body.size(), found.signature));
  }

  // Without sections the gap runs to the end of the body.
  const std::string lastLine = Manifest("Signature=QUJD\r\n", "");
  EXPECT_EQ(SignatureStatus::Found, Find(lastLine).status);
  EXPECT_EQ(Manifest("", ""), SignedContent(lastLine.data(), lastLine.size(), Find(lastLine).signature));
}

TEST(ManifestSignatureTest, LinesThatDoNotCount) {
  const std::string line = "Signature=QUJD\r\n";
  std::string inFirstSection = kSections;
  // Skipping the 8 bytes of the header puts the line first in the section: well formed and at a
  // line start, but outside the gap.
  inFirstSection.insert(std::strlen("[Item]\r\n"), line);
  // Missing means that no line in the gap counts, Malformed that the one line found has an
  // unusable ending or value. Duplicate takes precedence over Malformed, so a good line followed
  // by a junk one is neither accepted nor judged by its value.
  const struct {
    const char* what;
    std::string body;
    SignatureStatus expected;
  } cases[] = {
      {"no line", Manifest(""), SignatureStatus::Missing},
      {"in the description", Manifest("", kSections, "Notes\r\n" + line + "More notes"),
       SignatureStatus::Missing},
      {"moved into a section", Manifest("", inFirstSection), SignatureStatus::Missing},
      {"after the sections", Manifest("") + line, SignatureStatus::Missing},
      {"not at a line start", Manifest("x" + line), SignatureStatus::Missing},
      {"after a blank", Manifest(" " + line), SignatureStatus::Missing},
      {"key in lower case", Manifest("signature=QUJD\r\n"), SignatureStatus::Missing},
      {"behind a zero byte", Manifest(std::string(1, '\0') + line), SignatureStatus::Missing},
      {"two lines", Manifest(line + line), SignatureStatus::Duplicate},
      {"two lines, one of them junk", Manifest(line + "Signature=junk\r\n"), SignatureStatus::Duplicate},
      {"not ended before the first section", Manifest("Signature=QUJD"), SignatureStatus::Malformed},
      {"not ended before the body ends", Manifest("Signature=QUJD", ""), SignatureStatus::Malformed},
      {"ended by a bare line feed", Manifest("Signature=QUJD\n"), SignatureStatus::Malformed},
      {"an empty value", Manifest("Signature=\r\n"), SignatureStatus::Malformed},
      {"junk in the value", Manifest("Signature=QU JD\r\n"), SignatureStatus::Malformed},
      {"a value too long",
       Manifest("Signature=" + std::string(kMaxSignatureTextLength + 4, 'A') + "\r\n"),
       SignatureStatus::Malformed},
      {"not a manifest", "<html>Signature=QUJD\r\n</html>", SignatureStatus::Missing},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(Name(c.expected), Name(Find(c.body).status)) << c.what;
  }
}

TEST(ManifestSignatureTest, LayoutOfAnotherBufferFindsNothing) {
  const std::string body = Manifest("Signature=QUJD\r\n");
  const std::string copy = body;
  ManifestLayout layout;
  ASSERT_TRUE(SplitManifest(copy.data(), copy.size(), kMarker, layout));
  ManifestSignature signature;
  EXPECT_EQ(SignatureStatus::Missing, FindManifestSignature(body.data(), body.size(), layout, signature));
  // A gap that claims to run past the body.
  ASSERT_TRUE(SplitManifest(body.data(), body.size(), kMarker, layout));
  // 20 bytes end before the second marker, while the gap in the layout starts at offset 35. The
  // search has to check the gap against the length it is given.
  EXPECT_EQ(SignatureStatus::Missing, FindManifestSignature(body.data(), 20, layout, signature));
}

TEST(ManifestSignatureTest, Base64IsDecodedStrictly) {
  // In "Zg==" the g stands for 100000: two bits finish the byte "f" and the lower four are unused
  // zeros. The h in "Zh==" is 100001 and would yield the same byte, so refusing it leaves one
  // accepted spelling for each value.
  const struct {
    const char* text;
    bool ok;
    const char* bytes;
  } cases[] = {
      // RFC 4648 test vectors.
      {"Zg==", true, "f"},
      {"Zm8=", true, "fo"},
      {"Zm9v", true, "foo"},
      {"Zm9vYg==", true, "foob"},
      {"Zm9vYmE=", true, "fooba"},
      {"Zm9vYmFy", true, "foobar"},
      {"+/+/", true, "\xFB\xFF\xBF"},
      {"", false, ""},
      {"Zg", false, ""},          // unpadded
      {"Zg=", false, ""},
      {"Z===", false, ""},
      {"====", false, ""},
      {"Zh==", false, ""},        // unused bits set: a second spelling of "f"
      {"Zm9=", false, ""},
      {"Zg==Zg==", false, ""},    // padding in the middle
      {"=m9v", false, ""},
      {"Zm 9v", false, ""},
      {"Zm9v\r\n", false, ""},
      {"Zm-v", false, ""},        // the URL alphabet
      {"Zm_v", false, ""},
      {"Zm9\xC3", false, ""},
  };
  for (const auto& c : cases) {
    unsigned char out[16];
    // No row decodes to 99 bytes, so a failing call that leaves the size untouched is caught by
    // the check for 0 below.
    size_t size = 99;
    EXPECT_EQ(c.ok, DecodeBase64(c.text, std::strlen(c.text), out, sizeof out, &size)) << c.text;
    EXPECT_EQ(std::string(c.bytes), std::string(reinterpret_cast<char*>(out), c.ok ? size : 0)) << c.text;
    if (!c.ok) {
      EXPECT_EQ(0u, size) << c.text;
    }
  }
  // A zero byte is junk like any other.
  unsigned char out[4];
  size_t size = 0;
  // The length is given as 4 because strlen would stop at the zero byte and pass only "Zm".
  EXPECT_FALSE(DecodeBase64("Zm\0v", 4, out, sizeof out, &size));
}

TEST(ManifestSignatureTest, Base64RoundTripsUpToTheLimitAndNoFurther) {
  std::vector<unsigned char> data(kMaxSignatureBytes + 1);
  // 167 is odd, so the pattern runs through all 256 byte values before it repeats.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 167 + 13);
  std::vector<unsigned char> out(kMaxSignatureBytes);
  for (size_t n : {size_t(1), size_t(2), size_t(3), size_t(4), size_t(255), size_t(256),
                   size_t(384), size_t(512), kMaxSignatureBytes}) {
    const std::string text = EncodeBase64(data.data(), n);
    // Every started group of 3 bytes takes 4 characters: 256 bytes make 86 groups and 344
    // characters.
    EXPECT_EQ((n + 2) / 3 * 4, text.size());
    EXPECT_LE(text.size(), kMaxSignatureTextLength);
    size_t size = 0;
    ASSERT_TRUE(DecodeBase64(text.data(), text.size(), out.data(), out.size(), &size)) << n;
    EXPECT_EQ(n, size);
    EXPECT_EQ(0, std::memcmp(data.data(), out.data(), n)) << n;
  }
  const std::string tooLong = EncodeBase64(data.data(), kMaxSignatureBytes + 1);
  size_t size = 0;
  EXPECT_FALSE(DecodeBase64(tooLong.data(), tooLong.size(), out.data(), out.size(), &size));
  // And a manifest carrying such a value does not count as signed.
  EXPECT_EQ(SignatureStatus::Malformed, Find(Manifest("Signature=" + tooLong + "\r\n")).status);
}

TEST(ManifestSignatureTest, WrittenSignatureLineSignsTheManifestWrittenWithout) {
  ManifestItem item;
  std::strcpy(item.file, "Language/English.ini");
  std::strcpy(item.md5, "900150983CD24FB0D6963F7D28E17F72");
  std::strcpy(item.sha256, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  item.size = 3;
  item.version = 0x0001000200030004;
  item.comments = {"One", "Two"};
  const std::vector<ManifestItem> items{item, item};

  const std::string unsignedText = WriteManifest(kMarker, "Release notes\r\nline two", items, "");
  ASSERT_FALSE(unsignedText.empty());
  // 00 01 FE encodes to AAH+ and FF 80 to /4A=, which covers a zero byte, both special characters
  // and padding at once.
  const unsigned char signature[] = {0x00, 0x01, 0xFE, 0xFF, 0x80};
  const std::string line = FormatSignatureLine(signature, sizeof signature);
  EXPECT_EQ("Signature=AAH+/4A=\r\n", line);
  const std::string signedText = WriteManifest(kMarker, "Release notes\r\nline two", items, line);
  ASSERT_FALSE(signedText.empty());

  const Found found = Find(signedText);
  ASSERT_EQ(SignatureStatus::Found, found.status);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(signature), sizeof signature), Bytes(found.signature));
  // The bytes to sign are the text written with an empty gap, so removing the line on the reading
  // side must give exactly that text.
  EXPECT_EQ(unsignedText, SignedContent(signedText.data(), signedText.size(), found.signature));
}

TEST(ManifestSignatureTest, EverySectionMustCarryASha256) {
  const std::string sha = "SHA256=BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\r\n";
  // No sections at all passes, as none lacks a digest. One section without a digest fails the
  // whole manifest, and 8 digits or 64 letters outside the hex range count as no digest.
  const struct {
    std::string sections;
    bool expected;
  } cases[] = {
      {"", true},
      {"[Item]\r\nFile=a.dll\r\n" + sha + "[Item]\r\nFile=b.dll\r\n" + sha, true},
      {"[Item]\r\nFile=a.dll\r\n" + sha + "[Item]\r\nFile=b.dll\r\n", false},
      {"[Item]\r\nFile=a.dll\r\nSHA256=BA7816BF\r\n", false},
      {"[Item]\r\nFile=a.dll\r\nSHA256=" + std::string(64, 'G') + "\r\n", false},
      {"[Item]\r\n" + sha, true},  // no File value: discarded anyway, but carries one
  };
  for (const auto& c : cases) {
    const std::string body = Manifest("", c.sections);
    ManifestLayout layout;
    ASSERT_TRUE(SplitManifest(body.data(), body.size(), kMarker, layout));
    EXPECT_EQ(c.expected, AllSectionsCarrySha256(layout)) << c.sections;
  }
}

}  // namespace
