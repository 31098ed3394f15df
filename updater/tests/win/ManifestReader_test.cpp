// Reading a manifest into a job against a scratch installation: which entries are
// needed, what the release notes say, and which File values never get in.
#include "updater/engine/ManifestReader_win.h"

#include <gtest/gtest.h>

#include "updater/tests/win/TestSupport.h"
#include "updater/app/Flavour.h"
#include "updater/engine/Settings_win.h"
#include "updater/transfer/UpdateJob.h"

using namespace patchling;

namespace {

const std::string kDvd = "@RSM-DVD Update@\r\n";

std::string Section(const std::string& file, const std::string& version, int size = 100,
                    const std::string& extra = "") {
  std::string section = "[Item]\r\n";
  if (!file.empty()) section += "File=" + file + "\r\n";
  section += "MD5=900150983CD24FB0D6963F7D28E17F72\r\nSize=" + std::to_string(size) + "\r\n";
  if (!version.empty()) section += "Version=" + version + "\r\n";
  return section + extra;
}

std::string Manifest(const std::string& sections, const std::string& marker = kDvd) {
  return marker + "Release notes\r\n" + marker + sections;
}

class ManifestReaderTest : public testing::Test {
protected:
  ManifestVerdict Read(const std::string& body) {
    job_ = std::make_unique<UpdateJob>();
    const std::string padded = body + std::string(2, '\0');
    return ReadManifest(padded.c_str(), body.size(), *job_, notes_);
  }

  ScratchInstallation install_;
  std::unique_ptr<UpdateJob> job_;
  std::string notes_;
};

TEST_F(ManifestReaderTest, OnlyEntriesNewerThanTheInstalledFileAreNeeded) {
  ASSERT_TRUE(WriteFileBytes(install_ / "current.ini", "[x]\r\nversion=1.1.0.0\r\n"));
  ASSERT_TRUE(WriteFileBytes(install_ / "older.ini", "version=1.0.9.9\r\n"));
  ASSERT_TRUE(WriteFileBytes(install_ / "unreadable.ini", "no version here\r\n"));
  struct Case {
    const char* file;
    const char* version;
    bool needed;
  } cases[] = {
      {"missing.dll", "0.0.0.1", true},   // a missing file has version 0
      {"missing.dll", "", false},         // no Version: never needed
      {"unreadable.ini", "1.0.0.0", true},
      {"unreadable.ini", "0.0.0.0", false},
      {"current.ini", "1.1.0.0", false},  // equal versions
      {"current.ini", "1.1.0.1", true},
      {"older.ini", "1.1", true},         // missing parts are 0
      {"older.ini", "1.0.9.9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " offered as '" + c.version + "'");
    EXPECT_EQ(Read(Manifest(Section(c.file, c.version))), ManifestVerdict::Read);
    EXPECT_EQ(job_->entries.size(), c.needed ? 1u : 0u);
    EXPECT_EQ(job_->totalBytes, c.needed ? 100 : 0);
    EXPECT_EQ(notes_.empty(), !c.needed);
  }
}

TEST_F(ManifestReaderTest, NeededEntriesFormTheJobInManifestOrder) {
  const std::string body = Manifest(
      Section("a.dll", "1.0.0.0", 1000, "Comment=A\r\nComment=B\r\n") +
      Section("b.dll", "1.0.0.0", 2000) +
      Section("Plugins/c.dll", "1.0.0.0", 3000, "Comment=C\r\n"));
  EXPECT_EQ(Read(body), ManifestVerdict::Read);
  ASSERT_EQ(job_->entries.size(), 3u);
  EXPECT_EQ(job_->totalBytes, 6000);
  const std::string base = std::string(GetServerBase()) + "dvd/";
  EXPECT_EQ(std::string(job_->entries[0]->address), base + "a.dll");
  EXPECT_EQ(std::string(job_->entries[2]->address), base + "Plugins/c.dll");
  EXPECT_STREQ(job_->entries[1]->digest, "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(notes_, "Release notes\r\n1. A\r\n2. B\r\n3. C\r\n");
}

TEST_F(ManifestReaderTest, AnswersThatAreNoManifestOfThisFlavour) {
  EXPECT_EQ(Read(Manifest(Section("a.dll", "1.0.0.0"), "@RSM Update@\r\n")),
            ManifestVerdict::NotFramed);
  EXPECT_EQ(Read("<html><body>404 Not Found</body></html>"), ManifestVerdict::NotFramed);
  EXPECT_EQ(Read(kDvd + "no closing frame\r\n" + Section("a.dll", "1.0.0.0")),
            ManifestVerdict::NotFramed);
  EXPECT_TRUE(job_->entries.empty());
  SetFlavour(Flavour::Plain);
  EXPECT_EQ(Read(Manifest(Section("a.dll", "1.0.0.0"), "@RSM Update@\r\n")), ManifestVerdict::Read);
  ASSERT_EQ(job_->entries.size(), 1u);
  EXPECT_EQ(std::string(job_->entries[0]->address), std::string(GetServerBase()) + "rsm/a.dll");
}

TEST_F(ManifestReaderTest, AnEntryTheInstallerWouldRefuseFailsTheWholeCheck) {
  ASSERT_TRUE(WriteFileBytes(install_ / "Configs/Patchling.ini", "[x]\r\n"));
  ASSERT_TRUE(WriteFileBytes(install_ / "Effects.dll", "MZ"));
  struct Case {
    std::string file;
    int size;
  } cases[] = {
      // Names that could leave the installation.
      {"C:\\Windows\\evil.dll", 100}, {"c:evil.dll", 100}, {"\\Windows\\evil.dll", 100},
      {"/etc/evil.dll", 100}, {"\\\\server\\share\\evil.dll", 100}, {"//server/share/evil.dll", 100},
      {"../evil.dll", 100}, {"Plugins/../../evil.dll", 100}, {"Plugins\\..\\..\\evil.dll", 100},
      {"..", 100}, {"evil.dll:stream", 100},
      {"CON", 100}, {"nul.txt", 100}, {"Plugins/COM1/a.dll", 100}, {"lpt9.dll", 100}, {"Plugins/aux", 100},
      // Names the installer refuses or skips: a top-level staging folder in any case,
      // a short 8.3 alias, a leading dot, the marker, an existing folder, a file
      // standing where a folder must go.
      {"rsm/x.dll", 100}, {"DVD/x.dll", 100}, {"dVd/a/b.ini", 100}, {"PATC~XQN.EXE", 100},
      {".hidden", 100}, {"Plugins/.x", 100}, {"@update@.log", 100}, {"Configs", 100},
      {"Effects.dll/inner.dll", 100},
      // Too long for the address: refused, not cut.
      {std::string(250, 'a') + ".dll", 100},
      // Sizes that cannot be downloaded.
      {"a.dll", 0}, {"a.dll", -1}, {"a.dll", (1 << 30) + 1}, {"a.dll", 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " of " + std::to_string(c.size) + " bytes");
    // A good entry beside it is not offered either: nothing is.
    EXPECT_EQ(Read(Manifest(Section("good.dll", "9.0.0.0") + Section(c.file, "9.0.0.0", c.size))),
              ManifestVerdict::Refused);
    EXPECT_TRUE(job_->entries.empty());
    EXPECT_EQ(job_->totalBytes, 0);
  }
  // The largest size allowed is offered.
  EXPECT_EQ(Read(Manifest(Section("big.bin", "9.0.0.0", 1 << 30))), ManifestVerdict::Read);
  EXPECT_EQ(job_->entries.size(), 1u);
  // An entry without File at all offers nothing and refuses nothing.
  EXPECT_EQ(Read(Manifest(Section("", "9.0.0.0") + Section("good.dll", "9.0.0.0"))),
            ManifestVerdict::Read);
  EXPECT_EQ(job_->entries.size(), 1u);
}

}  // namespace

#include "updater/BuildSettings.h"
#include "updater/engine/ManifestSignature.h"
#include "updater/engine/ManifestTrust_win.h"

namespace {

std::string ReadBuildFile(const char* relative) {
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(std::string("Z:") + PATCHLING_TEST_BUILD_DIR + "/" + relative, bytes))
      << relative;
  return bytes;
}

// The signed fixture manifest (engine/TrustFixtures.cmake) read into a job with the
// publisher's key built in.
class SignedManifestReaderTest : public ManifestReaderTest {
protected:
  void SetUp() override {
    body_ = ReadBuildFile("fixtures/trust/manifest.body");
    const std::string signature = ReadBuildFile("fixtures/trust/manifest.publisher.sig");
    const size_t frameEnd = body_.find(kDvd, 1) + kDvd.size();
    signed_ = body_;
    signed_.insert(frameEnd, FormatSignatureLine(
                                 reinterpret_cast<const unsigned char*>(signature.data()),
                                 signature.size()));
    SetManifestKeyForTesting(ReadBuildFile("test-keys/publisher-public.pem").c_str());
  }
  void TearDown() override { ResetManifestKeyForTesting(); }

  // Every offered file is missing from the scratch installation, so all are needed.
  size_t Offered() const {
    size_t count = 0;
    for (size_t at = body_.find("[Item]\r\n"); at != std::string::npos; at = body_.find("[Item]\r\n", at + 1)) {
      ++count;
    }
    return count;
  }

  std::string body_, signed_;
};

TEST_F(SignedManifestReaderTest, SignedManifestIsReadWithStrongDigestsRequired) {
  EXPECT_EQ(Read(signed_), ManifestVerdict::Read);
  EXPECT_TRUE(job_->requireStrongDigests);
  ASSERT_EQ(job_->entries.size(), Offered());
  EXPECT_STREQ(job_->entries[0]->sha256,
               "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

TEST_F(SignedManifestReaderTest, WithAKeyBuiltInEverythingElseFailsTheCheck) {
  std::string changed = signed_;
  changed[changed.find("Size=3") + 5] = '4';
  // Unsigned, changed, and answers that are no manifest at all: never "up to date".
  for (const std::string& body : {body_, changed, std::string("<html>404</html>"), std::string()}) {
    EXPECT_EQ(Read(body), ManifestVerdict::Refused);
    EXPECT_TRUE(job_->entries.empty());
  }
  ResetManifestKeyForTesting();
  SetManifestKeyForTesting(nullptr);  // a build without a key reads it as before
  EXPECT_EQ(Read(body_), ManifestVerdict::Read);
  EXPECT_FALSE(job_->requireStrongDigests);
  EXPECT_EQ(job_->entries.size(), Offered());
}

}  // namespace
