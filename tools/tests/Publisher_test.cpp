// The publisher program as a publisher runs it: keys, a sample release published into
// a server tree, the tree read back the way Patchling reads it, and bad input.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/publisher/Signing.h"
#include "updater/engine/Manifest.h"
#include "updater/engine/ManifestExpiry.h"
#include "updater/engine/ManifestSignature.h"
#include "updater/engine/VersionProbe.h"
#include "updater/transfer/Md5.h"
#include "updater/transfer/PackedFile.h"
#include "testing/support/TempFolder.h"

using namespace patchling;

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char kDvdMarker[] = "@RSM-DVD Update@\r\n";
const char kRsmMarker[] = "@RSM Update@\r\n";

using ScratchDir = testsupport::TempFolder;

std::string ReadFile(const fs::path& path) { return testsupport::ReadBytes(path); }

void WriteFile(const fs::path& path, const std::string& bytes) {
  ASSERT_TRUE(testsupport::WriteBytes(path, bytes)) << path;
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program with stdin from /dev/null and its output caught in files.
RunResult RunProgram(const std::vector<std::string>& arguments) {
  ScratchDir capture;
  const std::string outPath = (capture / "stdout").string();
  const std::string errPath = (capture / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  RunResult result;
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

RunResult Publisher(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), PUBLISHER_PROGRAM);
  return RunProgram(arguments);
}

// Every path under a folder with its contents: what a failed run must leave unchanged.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    snapshot[relative] = entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
  }
  return snapshot;
}

std::string Sha256Of(const std::string& data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  char text[65];
  for (int i = 0; i < 32; ++i) std::snprintf(text + 2 * i, 3, "%02X", digest[i]);
  return text;
}

std::string Md5Of(const std::string& data) {
  char text[33];
  Md5Hex(data.data(), data.size(), text);
  return text;
}

std::string VersionFixture(const char* arch, const char* name) {
  return ReadFile(fs::path(PATCHLING_TEST_BUILD_DIR) / "fixtures/versions" / arch / (std::string(name) + ".dll"));
}

// A .chm with its "@version@" marker past byte 256, where Patchling looks.
std::string HelpFile() {
  std::string data = "ITSF";
  data.append(296, '\x11');
  data += "@version@5.1.0.2";
  data.append(200, '\0');
  return data;
}

struct ExpectedFile {
  const char* file;
  const char* stored;  // name on the server
  bool packed;
  int64_t version;
  std::vector<std::string> comments;
};

class PublisherTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    keys_ = new ScratchDir;
    const RunResult keygen = Publisher({"keygen", PrivateKey(), PublicKey()});
    ASSERT_EQ(0, keygen.status) << keygen.err;
  }
  static void TearDownTestSuite() {
    delete keys_;
    keys_ = nullptr;
  }
  static std::string PrivateKey() { return (*keys_ / "private.pem").string(); }
  static std::string PublicKey() { return (*keys_ / "public.pem").string(); }

  void SetUp() override {
    release_ = scratch_ / "release";
    out_ = scratch_ / "server";
    notes_ = scratch_ / "notes.txt";
    files_["DiscWright.dll"] = VersionFixture("i686", "dotted");
    files_["Reelsmith.exe"] = VersionFixture("x86_64", "spill");
    ASSERT_GT(files_["DiscWright.dll"].size(), 0u) << "version fixtures not built";
    ASSERT_GT(files_["Reelsmith.exe"].size(), 0u) << "version fixtures not built";
    std::string ini = "[Language]\r\nversion=5.1.0.3\r\nname=English\r\n";
    for (int i = 0; i < 40; ++i) ini += "Text" + std::to_string(i) + "=Chapter menu text\r\n";
    files_["Language/English.ini"] = ini;
    files_["Help/Reelsmith.chm"] = HelpFile();
    files_["Presets/Default.vfp"] = std::string(3000, 'v') + "preset";
    files_["Media/intro clip.dat"] = "intro";
    for (const auto& file : files_) WriteFile(release_ / file.first, file.second);
    WriteFile(release_ / "empty.txt", "");
    WriteFile(notes_,
              "Reelsmith DVD 5.1\n"
              "Faster chapter menus.\n"
              "\n"
              "[Files]\n"
              "# per-file notes\n"
              "DiscWright.dll: Chapter menus keep their timing.\n"
              "Language/English.ini: Texts for the audio page.\n"
              "DiscWright.dll: LPCM audio at 48 kHz.\n");
  }

  RunResult Publish(const char* flavour = "dvd") {
    return Publisher({"publish", "--release", release_.string(), "--flavour", flavour, "--notes",
                      notes_.string(), "--key", PrivateKey(), "--out", out_.string()});
  }

  // Checks the signature with the openssl command, independently of our own code.
  bool OpensslVerifies(const std::string& content, const std::vector<unsigned char>& signature) {
    const fs::path data = scratch_ / "verify.data";
    const fs::path sig = scratch_ / "verify.sig";
    WriteFile(data, content);
    WriteFile(sig, std::string(signature.begin(), signature.end()));
    const RunResult result = RunProgram({"openssl", "dgst", "-sha256", "-verify", PublicKey(), "-signature",
                                  sig.string(), data.string()});
    fs::remove(data);
    fs::remove(sig);
    return result.status == 0 && result.out.find("Verified OK") != std::string::npos;
  }

  static ScratchDir* keys_;
  ScratchDir scratch_;
  fs::path release_, out_, notes_;
  std::map<std::string, std::string> files_;
};

ScratchDir* PublisherTest::keys_ = nullptr;

TEST_F(PublisherTest, KeygenWritesAPairAndNeverOverwrites) {
  const std::string privateText = ReadFile(PrivateKey());
  const std::string publicText = ReadFile(PublicKey());
  EXPECT_EQ(0u, privateText.find("-----BEGIN PRIVATE KEY-----\n"));
  EXPECT_EQ(0u, publicText.find("-----BEGIN PUBLIC KEY-----\n"));
  struct stat info;
  ASSERT_EQ(0, stat(PrivateKey().c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);

  // The public key is the private key's other half: openssl derives the same text.
  const RunResult derived = RunProgram({"openssl", "pkey", "-in", PrivateKey(), "-pubout"});
  EXPECT_EQ(publicText, derived.out);
  const RunResult bits = RunProgram({"openssl", "pkey", "-in", PrivateKey(), "-noout", "-text"});
  EXPECT_NE(std::string::npos, bits.out.find("3072 bit")) << bits.out;

  const RunResult again = Publisher({"keygen", PrivateKey(), (scratch_ / "new-public.pem").string()});
  EXPECT_EQ(1, again.status);
  EXPECT_NE(std::string::npos, again.err.find("exists already")) << again.err;
  EXPECT_EQ(privateText, ReadFile(PrivateKey()));
  EXPECT_FALSE(fs::exists(scratch_ / "new-public.pem"));

  // A public key that cannot be written leaves no private key behind.
  const RunResult nowhere = Publisher({"keygen", (scratch_ / "p.pem").string(),
                                       (scratch_ / "missing/folder/q.pem").string()});
  EXPECT_EQ(1, nowhere.status);
  EXPECT_FALSE(fs::exists(scratch_ / "p.pem"));
}

TEST_F(PublisherTest, PublishedTreeReadsBackAsPatchlingReadsIt) {
  const RunResult run = Publish();
  ASSERT_EQ(0, run.status) << run.err;
  for (const char* warned : {"Presets/Default.vfp: no version", "Media/intro clip.dat: no version",
                             "empty.txt: empty"}) {
    EXPECT_NE(std::string::npos, run.err.find(warned)) << warned << "\n" << run.err;
  }

  const std::string manifest = ReadFile(out_ / "dvd.php");
  ManifestLayout layout;
  ASSERT_TRUE(SplitManifest(manifest.data(), manifest.size(), kDvdMarker, layout)) << manifest;
  EXPECT_EQ("Reelsmith DVD 5.1\r\nFaster chapter menus.",
            std::string(layout.description, layout.descriptionLength));

  // Signed, and the signature holds for exactly the manifest without its line.
  ManifestSignature signature;
  ASSERT_EQ(SignatureStatus::Found, FindManifestSignature(manifest.data(), manifest.size(), layout, signature));
  EXPECT_EQ(static_cast<size_t>(layout.gap - manifest.data()), signature.lineStart);
  EXPECT_EQ(384u, signature.size);
  const std::vector<unsigned char> bytes(signature.bytes, signature.bytes + signature.size);
  std::string content = SignedContent(manifest.data(), manifest.size(), signature);
  EXPECT_TRUE(OpensslVerifies(content, bytes));
  content[content.size() / 2] ^= 1;
  EXPECT_FALSE(OpensslVerifies(content, bytes));

  const ExpectedFile expected[] = {
      {"DiscWright.dll", "DiscWright.dll.zip", true, PackVersion(2, 5, 0, 11),
       {"Chapter menus keep their timing.", "LPCM audio at 48 kHz."}},
      {"Help/Reelsmith.chm", "Help/Reelsmith.chm", false, PackVersion(5, 1, 0, 2), {}},
      {"Language/English.ini", "Language/English.ini.zip", true, PackVersion(5, 1, 0, 3),
       {"Texts for the audio page."}},
      {"Media/intro clip.dat", "Media/intro clip.dat", false, 0, {}},
      {"Presets/Default.vfp", "Presets/Default.vfp.zip", true, 0, {}},
      {"Reelsmith.exe", "Reelsmith.exe.zip", true, PackVersion(1, 2, 70000, 4), {}},
  };
  ASSERT_EQ(std::size(expected), layout.sections.size());
  std::vector<std::string> served;
  for (size_t i = 0; i < layout.sections.size(); ++i) {
    const ExpectedFile& e = expected[i];
    const std::string& original = files_[e.file];
    ManifestItem item;
    ASSERT_TRUE(ReadManifestItem(layout.sections[i].first, layout.sections[i].second, item));
    EXPECT_STREQ(e.file, item.file);
    EXPECT_TRUE(DigestTextsMatch(Md5Of(original).c_str(), item.md5)) << e.file;
    EXPECT_EQ(Sha256Of(original), item.sha256) << e.file;
    EXPECT_EQ(static_cast<int32_t>(original.size()), item.size) << e.file;
    EXPECT_EQ(e.version, item.version) << e.file;
    EXPECT_EQ(e.comments, item.comments) << e.file;

    // What the server hands out for the name the client asks for.
    const std::string body = ReadFile(out_ / "dvd" / e.stored);
    served.push_back(std::string("dvd/") + e.stored);
    if (e.packed) {
      EXPECT_NE(original.size(), body.size()) << e.file;
      EXPECT_TRUE(IsPackedBody(body.size(), static_cast<uint32_t>(item.size))) << e.file;
      std::vector<unsigned char> unpacked;
      ASSERT_TRUE(UnpackBody(reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                             static_cast<uint32_t>(item.size), unpacked))
          << e.file;
      EXPECT_EQ(original, std::string(unpacked.begin(), unpacked.end())) << e.file;
      EXPECT_FALSE(fs::exists(out_ / "dvd" / e.file)) << e.file;
    } else {
      EXPECT_EQ(original, body) << e.file;
    }
  }

  // The tree holds exactly the manifest and those files; nothing is left beside it.
  std::vector<std::string> tree;
  for (const auto& entry : Snapshot(out_)) {
    if (entry.second != "<folder>") tree.push_back(entry.first);
  }
  served.push_back("dvd.php");
  std::sort(served.begin(), served.end());
  EXPECT_EQ(served, tree);
  std::vector<std::string> scratchEntries;
  for (const auto& entry : fs::directory_iterator(scratch_.Path()))
    scratchEntries.push_back(entry.path().filename().string());
  std::sort(scratchEntries.begin(), scratchEntries.end());
  EXPECT_EQ((std::vector<std::string>{"notes.txt", "release", "server"}), scratchEntries);
}

TEST_F(PublisherTest, EachFlavourHasItsOwnTreeAndRepublishingReplacesIt) {
  ASSERT_EQ(0, Publish("dvd").status);
  const std::string dvdManifest = ReadFile(out_ / "dvd.php");

  fs::remove(release_ / "Presets/Default.vfp");
  const RunResult rsm = Publish("rsm");
  ASSERT_EQ(0, rsm.status) << rsm.err;
  EXPECT_EQ(0u, ReadFile(out_ / "rsm.php").find(kRsmMarker));
  EXPECT_TRUE(fs::exists(out_ / "rsm/DiscWright.dll.zip"));
  EXPECT_FALSE(fs::exists(out_ / "rsm/Presets/Default.vfp.zip"));
  // The other flavour's tree is untouched.
  EXPECT_EQ(dvdManifest, ReadFile(out_ / "dvd.php"));
  EXPECT_TRUE(fs::exists(out_ / "dvd/Presets/Default.vfp.zip"));

  // Publishing the DVD flavour again drops the file that left the release.
  files_["Language/English.ini"] += "Extra=1\r\n";
  WriteFile(release_ / "Language/English.ini", files_["Language/English.ini"]);
  const RunResult dvd = Publish("dvd");
  ASSERT_EQ(0, dvd.status) << dvd.err;
  EXPECT_FALSE(fs::exists(out_ / "dvd/Presets/Default.vfp.zip"));
  const std::string manifest = ReadFile(out_ / "dvd.php");
  EXPECT_NE(dvdManifest, manifest);
  EXPECT_NE(std::string::npos, manifest.find("Size=" + std::to_string(files_["Language/English.ini"].size())));
}

TEST_F(PublisherTest, BadInputFailsClearlyAndChangesNothing) {
  // An existing server tree that a failed run must leave as it was.
  WriteFile(out_ / "dvd/old.txt", "old");
  WriteFile(out_ / "dvd.php", "old manifest");
  const std::string release = release_.string();
  const std::string notes = notes_.string();
  const std::string out = out_.string();
  const std::string file = (scratch_ / "plain.txt").string();
  WriteFile(file, "not a key");

  const RunResult encrypted = RunProgram({"openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt",
                                   "rsa_keygen_bits:2048", "-aes256", "-pass", "pass:secret", "-out",
                                   (scratch_ / "encrypted.pem").string()});
  ASSERT_EQ(0, encrypted.status) << encrypted.err;
  const RunResult weak = RunProgram({"openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024",
                              "-out", (scratch_ / "weak.pem").string()});
  ASSERT_EQ(0, weak.status) << weak.err;

  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> releaseFiles;  // added to the release first
    std::string notesText;                            // replaces the notes when given
    int status;
    const char* message;
  };
  auto publish = [&](const std::string& releaseFolder, const std::string& key, const std::string& outFolder,
                     const std::string& notesFile) {
    return std::vector<std::string>{"publish", "--release", releaseFolder, "--flavour", "dvd", "--notes",
                                    notesFile, "--key", key, "--out", outFolder};
  };
  const std::string key = PrivateKey();
  const Case cases[] = {
      {"missing release folder", publish(release + "/nothing", key, out, notes), {}, "", 1,
       "cannot read the release folder"},
      {"release folder is a file", publish(file, key, out, notes), {}, "", 1, "not a folder"},
      {"missing key", publish(release, (scratch_ / "none.pem").string(), out, notes), {}, "", 1,
       "cannot read the private key"},
      {"key file holds no key", publish(release, file, out, notes), {}, "", 1, "holds no unencrypted PEM private key"},
      {"public key instead", publish(release, PublicKey(), out, notes), {}, "", 1, "holds no unencrypted PEM private key"},
      {"encrypted key", publish(release, (scratch_ / "encrypted.pem").string(), out, notes), {}, "", 1,
       "holds no unencrypted PEM private key"},
      {"weak key", publish(release, (scratch_ / "weak.pem").string(), out, notes), {}, "", 1, "1024 bits"},
      {"output is a file", publish(release, key, file, notes), {}, "", 1, "exists and is not a folder"},
      {"output under a file", publish(release, key, file + "/server", notes), {}, "", 1, "is not a folder"},
      {"output inside the release", publish(release, key, release + "/server", notes), {}, "", 1,
       "lies inside the release folder"},
      {"missing notes", publish(release, key, out, notes + ".missing"), {}, "", 1, "cannot read the notes"},
      {"notes name a stranger", publish(release, key, out, notes), {}, "[Files]\nGone.dll: x\n", 1,
       "line 2: Gone.dll is not a file of the release folder"},
      {"notes line without comment", publish(release, key, out, notes), {}, "[Files]\nDiscWright.dll\n", 1,
       "line 2: expected \"path: comment\""},
      {"comment that would open a section", publish(release, key, out, notes), {},
       "[Files]\nDiscWright.dll: see [Item]\n", 1, "DiscWright.dll: its entry would not read back"},
      {"description holding the frame", publish(release, key, out, notes), {}, "@RSM-DVD Update@\n", 1,
       "description"},
      {"names Windows cannot tell apart", publish(release, key, out, notes), {{"discwright.DLL", "x"}}, "", 1,
       "would be the same file on Windows"},
      {"name Windows cannot hold", publish(release, key, out, notes), {{"aux.txt", "x"}}, "", 1,
       "aux.txt: Patchling cannot install a file of this name"},
      // Names Patchling's check refuses (so every user's check would fail).
      {"a top-level staging folder", publish(release, key, out, notes), {{"rsm/x.dll", "x"}}, "", 1,
       "rsm/x.dll: Patchling cannot install a file of this name on Windows: a top-level folder"},
      {"the other staging folder", publish(release, key, out, notes), {{"DVD/x.txt", "x"}}, "", 1,
       "staging folder"},
      {"a leading dot", publish(release, key, out, notes), {{".hidden", "x"}}, "", 1, "starting with '.'"},
      {"a short alias", publish(release, key, out, notes), {{"PATC~XQN.EXE", "x"}}, "", 1, "8.3 alias"},
      {"the marker", publish(release, key, out, notes), {{"@update@.log", "x"}}, "", 1, "completion marker"},
      {"a non-ASCII name without a code page", publish(release, key, out, notes),
       {{"\xC3\x84nderungen.txt", "x"}}, "", 1, "give --codepage"},
      {"a name the code page cannot hold",
       {"publish", "--release", release, "--flavour", "dvd", "--key", key, "--out", out, "--codepage", "1252"},
       {{"\xE4\xB8\xAD.txt", "x"}}, "", 1, "cannot be written in code page 1252"},
      {"an unknown code page",
       {"publish", "--release", release, "--flavour", "dvd", "--key", key, "--out", out, "--codepage", "99999"},
       {{"\xC3\x84.txt", "x"}}, "", 1, "code page 99999 is not known"},
      {"a code page that is no number",
       {"publish", "--release", release, "--flavour", "dvd", "--key", key, "--out", out, "--codepage", "utf8"},
       {}, "", 2, "--codepage takes a code page number"},
      {"no days",
       {"publish", "--release", release, "--flavour", "dvd", "--key", key, "--out", out, "--expires", "0"},
       {}, "", 2, "--expires takes a number of days"},
      {"days that are no number",
       {"publish", "--release", release, "--flavour", "dvd", "--key", key, "--out", out, "--expires", "7d"},
       {}, "", 2, "--expires takes a number of days"},
      {"unknown flavour",
       {"publish", "--release", release, "--flavour", "mpeg", "--key", key, "--out", out}, {}, "", 2,
       "--flavour is rsm or dvd"},
      {"missing option", {"publish", "--release", release, "--flavour", "dvd", "--out", out}, {}, "", 2,
       "--key is missing"},
  };
  const std::string originalNotes = ReadFile(notes_);
  for (const Case& c : cases) {
    for (const auto& added : c.releaseFiles) WriteFile(release_ / added.first, added.second);
    WriteFile(notes_, c.notesText.empty() ? originalNotes : c.notesText);
    const auto before = Snapshot(scratch_.Path());
    const RunResult result = Publisher(c.arguments);
    EXPECT_EQ(c.status, result.status) << c.what << "\n" << result.err;
    EXPECT_NE(std::string::npos, result.err.find(c.message)) << c.what << "\n" << result.err;
    EXPECT_EQ(before, Snapshot(scratch_.Path())) << c.what;
    for (const auto& added : c.releaseFiles) fs::remove(release_ / added.first);
  }
}

TEST_F(PublisherTest, NonAsciiNamesAreWrittenInTheUsersCodePage) {
  const struct {
    const char* codePage;
    const char* utf8;
    const char* ansi;    // the name in the manifest
    const char* stored;  // the name on the server
  } cases[] = {
      {"1252", "Language/\xC3\x84nderungen.txt", "Language/\xC4nderungen.txt", "Language/\xC4nderungen.txt"},
      {"936", "\xE4\xB8\xAD\xE6\x96\x87.ini", "\xD6\xD0\xCE\xC4.ini", "\xD6\xD0\xCE\xC4.ini.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    WriteFile(release_ / c.utf8, "version=5.1.0.9\r\n");
    const RunResult run = Publisher({"publish", "--release", release_.string(), "--flavour", "dvd", "--key",
                                     PrivateKey(), "--out", out_.string(), "--codepage", c.codePage});
    ASSERT_EQ(0, run.status) << run.err;
    const std::string manifest = ReadFile(out_ / "dvd.php");
    EXPECT_NE(std::string::npos, manifest.find(std::string("File=") + c.ansi + "\r\n"));
    EXPECT_EQ(std::string::npos, manifest.find(c.utf8));
    EXPECT_TRUE(fs::exists(out_ / "dvd" / c.stored));
    fs::remove(release_ / c.utf8);
  }
}

TEST_F(PublisherTest, ExpiresSignsAnExpiryTimeIntoTheManifest) {
  const RunResult run = Publisher({"publish", "--release", release_.string(), "--flavour", "dvd", "--key",
                                   PrivateKey(), "--out", out_.string(), "--expires", "30"});
  ASSERT_EQ(0, run.status) << run.err;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  const std::string manifest = ReadFile(out_ / "dvd.php");
  ManifestLayout layout;
  ASSERT_TRUE(SplitManifest(manifest.data(), manifest.size(), kDvdMarker, layout));
  int64_t expiresAt = 0;
  ASSERT_EQ(ExpiryStatus::Found, FindManifestExpiry(manifest.data(), manifest.size(), layout, expiresAt));
  EXPECT_NEAR(static_cast<double>(now + 30 * 86400), static_cast<double>(expiresAt), 120.0);
  // The line is covered by the signature: the signed bytes hold it.
  ManifestSignature signature;
  ASSERT_EQ(SignatureStatus::Found, FindManifestSignature(manifest.data(), manifest.size(), layout, signature));
  const std::string content = SignedContent(manifest.data(), manifest.size(), signature);
  EXPECT_NE(std::string::npos, content.find("\r\nExpires="));
  EXPECT_TRUE(OpensslVerifies(content, std::vector<unsigned char>(signature.bytes, signature.bytes + signature.size)));
  // Without the option there is no such line.
  ASSERT_EQ(0, Publish().status);
  const std::string plain = ReadFile(out_ / "dvd.php");
  EXPECT_EQ(std::string::npos, plain.find("Expires="));
}

TEST_F(PublisherTest, FailureWhileMovingIntoPlacePutsTheOldTreeBack) {
  // The manifest cannot replace a folder: the run fails after the new tree was moved
  // in, and must move the old one back.
  WriteFile(out_ / "dvd/old.txt", "old");
  fs::create_directories(out_ / "dvd.php");
  const auto before = Snapshot(scratch_.Path());
  const RunResult result = Publish();
  EXPECT_EQ(1, result.status);
  EXPECT_NE(std::string::npos, result.err.find("cannot write " + (out_ / "dvd.php").string())) << result.err;
  EXPECT_EQ(before, Snapshot(scratch_.Path()));
}

}  // namespace
