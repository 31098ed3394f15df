/*
 * Pins down how the updater derives its paths: program folder, old copy, staged file, install
 * destination and installed file, plus the relative name taken from an address. The functions work
 * on text alone, so no file has to exist. Results go into a buffer of the caller's size, and a
 * false return reports that no path could be made or that the text did not fit.
 */
#include "updater/engine/Places.h"

#include <gtest/gtest.h>

#include <string>

using namespace patchling;

namespace {

TEST(Places, ProgramFolderIsCutBeforeTheLastBackslash) {
  char folder[kPathSize];
  ASSERT_TRUE(ProgramFolderOf("C:\\Program Files\\Reelsmith\\Patchling.exe", folder, sizeof folder));
  EXPECT_STREQ(folder, "C:\\Program Files\\Reelsmith");
  // The folder still holds the previous result here, so the empty text below shows that a name
  // without a backslash clears it.
  EXPECT_FALSE(ProgramFolderOf("Patchling.exe", folder, sizeof folder));
  EXPECT_STREQ(folder, "");
}

TEST(Places, OldCopyReplacesTheTextFromTheLastDot) {
  struct Case {
    const char* program;
    const char* old;
  } cases[] = {
      {"C:\\Reelsmith\\Patchling.exe", "C:\\Reelsmith\\Patchling.old"},
      {"C:\\Reel.smith\\Patchling", "C:\\Reel.old"},  // the last dot, wherever it is
      {"C:\\Reelsmith\\Patchling.x.exe", "C:\\Reelsmith\\Patchling.x.old"},
  };
  for (const Case& c : cases) {
    char old[kPathSize];
    ASSERT_TRUE(OldCopyPathOf(c.program, old, sizeof old));
    EXPECT_STREQ(old, c.old);
  }
}

TEST(Places, RelativeNameSkipsBaseFlavourWordAndOneCharacter) {
  // The base has 32 characters and "dvd" three, so with one more the name starts at index 36. The
  // skipped character is not compared: it is a slash in the first address and a dot in the second.
  const char* base = "http://update.example/patchling/";
  EXPECT_STREQ(RelativeNameOf("http://update.example/patchling/dvd/Language/English.ini", base, "dvd"),
               "Language/English.ini");
  // The manifest request's own address yields the name "php".
  EXPECT_STREQ(RelativeNameOf("http://update.example/patchling/dvd.php", base, "dvd"), "php");
  EXPECT_STREQ(RelativeNameOf("http://short", base, "dvd"), "");
}

TEST(Places, StagedPathTurnsSlashesIntoBackslashes) {
  char staged[kPathSize];
  ASSERT_TRUE(StagedPathOf("C:\\Reelsmith", "dvd", "Language/English.ini", staged, sizeof staged));
  EXPECT_STREQ(staged, "C:\\Reelsmith\\dvd\\Language\\English.ini");
}

// The staging folder must be followed by a backslash to count as a prefix, which is why "rsmx" is
// refused although it begins with "rsm".
TEST(Places, InstallDestinationDropsTheStagingFolder) {
  char destination[kPathSize];
  ASSERT_TRUE(InstallDestinationOf("C:\\Reelsmith", "C:\\Reelsmith\\rsm",
                                   "C:\\Reelsmith\\rsm\\Plugins\\a.dll", destination,
                                   sizeof destination));
  EXPECT_STREQ(destination, "C:\\Reelsmith\\Plugins\\a.dll");
  // A path outside the staging folder has no destination.
  EXPECT_FALSE(InstallDestinationOf("C:\\Reelsmith", "C:\\Reelsmith\\rsm",
                                    "C:\\Reelsmith\\rsmx\\a.dll", destination, sizeof destination));
}

TEST(Places, InstalledFileOfAFileValue) {
  char installed[kPathSize];
  ASSERT_TRUE(InstalledFileOf("C:\\Reelsmith", "Plugins/x.dll", installed, sizeof installed));
  EXPECT_STREQ(installed, "C:\\Reelsmith\\Plugins\\x.dll");
}

TEST(Places, NothingIsWrittenPastTheBuffer) {
  const std::string longName(300, 'a');
  // The eight extra bytes are guards: the calls are told only kPathSize, so the '#' filling behind
  // it must survive.
  char out[kPathSize + 8];
  std::fill(out, out + sizeof out, '#');
  EXPECT_FALSE(StagedPathOf("C:\\Reelsmith", "dvd", longName.c_str(), out, kPathSize));
  // A text that is too long is cut and still terminated, leaving kPathSize - 1 characters.
  EXPECT_EQ(std::string(out).size(), kPathSize - 1);
  for (size_t i = kPathSize; i < sizeof out; ++i) EXPECT_EQ(out[i], '#');
  EXPECT_FALSE(InstalledFileOf("C:\\Reelsmith", longName.c_str(), out, kPathSize));
  EXPECT_FALSE(JoinPath(longName.c_str(), "x", out, kPathSize));

  char small[4];
  EXPECT_FALSE(CopyText(small, sizeof small, "abcd"));
  EXPECT_STREQ(small, "abc");
  EXPECT_TRUE(CopyText(small, sizeof small, "abc"));
  // The buffer is already full with three characters and the terminator, so nothing is appended
  // and the old text stays.
  EXPECT_FALSE(AppendText(small, sizeof small, "d"));
  EXPECT_STREQ(small, "abc");
}

}  // namespace
