#include "updater/engine/Places_win.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include "updater/tests/win/TestSupport.h"
#include "updater/app/Flavour.h"
#include "updater/engine/Settings_win.h"

using namespace patchling;

namespace {

std::string LocalAppData() {
  char folder[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder);
  return folder;
}

TEST(PlacesWin, ProgramStagingAndMarkerFollowTheProgramPath) {
  ScratchInstallation install;
  EXPECT_EQ(std::string(ProgramFolder()), install.Path());
  char path[kPathSize];
  ASSERT_TRUE(GetStagingFolder(path, sizeof path));
  EXPECT_EQ(std::string(path), install / "dvd");
  SetFlavour(Flavour::Plain);
  ASSERT_TRUE(GetCompletionMarkerPath(path, sizeof path));
  EXPECT_EQ(std::string(path), install / "rsm/@update@.log");
  EXPECT_FALSE(CompletionMarkerExists());
  ASSERT_TRUE(WriteFileBytes(install / "rsm/@update@.log", ""));
  EXPECT_TRUE(CompletionMarkerExists());
}

TEST(PlacesWin, StagedPathOfAnEntryAddress) {
  ScratchInstallation install;
  const std::string base = GetServerBase();
  char staged[kPathSize];
  ASSERT_TRUE(StagedPathFor((base + "dvd/Language/English.ini").c_str(), staged, sizeof staged));
  EXPECT_EQ(std::string(staged), install / "dvd/Language/English.ini");
  ASSERT_TRUE(StagedPathFor((base + "dvd.php").c_str(), staged, sizeof staged));
  EXPECT_EQ(std::string(staged), install / "dvd/php");

  SetProgramPathForTesting("Patchling.exe");  // no '\' in the program path
  EXPECT_FALSE(StagedPathFor((base + "dvd.php").c_str(), staged, sizeof staged));
}

TEST(PlacesWin, ConfigFolderIsTheProgramFoldersConfigsWhenWritable) {
  ScratchInstallation install;
  EXPECT_EQ(std::string(GetConfigFolder()), install / "Configs\\");
  EXPECT_TRUE(FolderIsThere(install / "Configs"));
  EXPECT_FALSE(FileIsThere(install / "Configs/~@test@~.dat"));  // the probe is cleaned up
  // Cached, and created again when it went missing.
  RemoveDirectoryA((install / "Configs").c_str());
  EXPECT_EQ(std::string(GetConfigFolder()), install / "Configs\\");
  EXPECT_TRUE(FolderIsThere(install / "Configs"));
}

TEST(PlacesWin, ConfigFolderIsPerUserWhenTheProgramFolderCannotHoldIt) {
  struct Case {
    Flavour flavour;
    const char* product;
  } cases[] = {{Flavour::Dvd, "ReelsmithDVD"}, {Flavour::Plain, "Reelsmith"}};
  for (const Case& c : cases) {
    ScratchInstallation install;
    SetFlavour(c.flavour);
    // A file where the Configs folder would go makes the folder impossible to create.
    ASSERT_TRUE(WriteFileBytes(install / "Configs", "not a folder"));
    const std::string perUser = LocalAppData() + "\\Vorlex\\" + c.product + "\\Configs";
    DeleteTree(perUser);
    EXPECT_EQ(std::string(GetConfigFolder()), perUser + "\\");
    EXPECT_TRUE(FolderIsThere(perUser));
    DeleteTree(perUser);
  }
}

TEST(PlacesWin, MakeParentFolders) {
  ScratchInstallation install;
  // Missing folders are created, several levels deep.
  EXPECT_TRUE(MakeParentFolders((install / "a/b/c/file.dll").c_str()));
  EXPECT_TRUE(FolderIsThere(install / "a/b/c"));
  // Existing folders: nothing to do, still true.
  EXPECT_TRUE(MakeParentFolders((install / "a/b/c/other.dll").c_str()));
  // A parent that is a file fails, and so does a folder below that file.
  ASSERT_TRUE(WriteFileBytes(install / "plain.txt", "x"));
  EXPECT_FALSE(MakeParentFolders((install / "plain.txt/file.dll").c_str()));
  EXPECT_FALSE(MakeParentFolders((install / "plain.txt/sub/file.dll").c_str()));
  // A path without '\' has no folder.
  EXPECT_FALSE(MakeParentFolders("file.dll"));
}

TEST(SettingsWin, ServerBaseDefaultsAndOverride) {
  ScratchInstallation install;
  EXPECT_STREQ(GetServerBase(), DefaultServerBase());
  EXPECT_EQ(std::string(DefaultServerBase()).rfind("http://", 0), 0u);
  EXPECT_EQ(std::string(DefaultServerBase()).substr(std::string(DefaultServerBase()).size() - 11),
            "/patchling/");

  // An empty value also gives the default.
  ASSERT_TRUE(WriteFileBytes(install / "Configs/Patchling.cfg", "[Patchling]\r\nServer=\r\n"));
  ResetSettingsForTesting();
  EXPECT_STREQ(GetServerBase(), DefaultServerBase());

  ASSERT_TRUE(WriteFileBytes(install / "Configs/Patchling.cfg",
                             "[Patchling]\r\nServer=http://127.0.0.1:8080/updates\r\n"));
  ResetSettingsForTesting();
  // Taken as it stands: no '/' is added to a base that lacks one.
  EXPECT_STREQ(GetServerBase(), "http://127.0.0.1:8080/updates");
  // Read once per process: a later change is not seen.
  WriteSetting("Server", "http://other/");
  EXPECT_STREQ(GetServerBase(), "http://127.0.0.1:8080/updates");
}

TEST(SettingsWin, WriteSettingCreatesTheFile) {
  ScratchInstallation install;
  WriteSetting("UpdateTime", "9876");
  std::string contents;
  ASSERT_TRUE(ReadFileBytes(install / "Configs/Patchling.cfg", contents));
  EXPECT_NE(contents.find("[Patchling]"), std::string::npos);
  EXPECT_NE(contents.find("UpdateTime=9876"), std::string::npos);
  WriteSetting("UpdateTime", "");
  ASSERT_TRUE(ReadFileBytes(install / "Configs/Patchling.cfg", contents));
  EXPECT_NE(contents.find("UpdateTime=\r\n"), std::string::npos);
}

}  // namespace
