// Where staged files are installed, and which staged names are refused because
// they would reach outside the installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "updater/engine/Manifest.h"
#include "updater/engine/Places.h"
#include "updater/engine/SafePath.h"
#include "updater/installer/InstallTarget.h"

using namespace patchling;

namespace {

constexpr char kProgram[] = "C:\\Reelsmith";
constexpr char kStaging[] = "C:\\Reelsmith\\dvd";

TEST(InstallTarget, OrdinaryNamesAreInstalledBelowTheProgramFolder) {
  const struct {
    const char* relative;
    const char* destination;
  } cases[] = {
      {"Reelsmith.exe", "C:\\Reelsmith\\Reelsmith.exe"},
      {"Plugins\\a.dll", "C:\\Reelsmith\\Plugins\\a.dll"},
      {"Language\\English.ini", "C:\\Reelsmith\\Language\\English.ini"},
      {"a\\b\\c\\d.bin", "C:\\Reelsmith\\a\\b\\c\\d.bin"},
      {"no extension", "C:\\Reelsmith\\no extension"},
      {"name..txt", "C:\\Reelsmith\\name..txt"},
      // Names that merely start like a device or the staging folder.
      {"console.dll", "C:\\Reelsmith\\console.dll"},
      {"COM10", "C:\\Reelsmith\\COM10"},
      {"LPT", "C:\\Reelsmith\\LPT"},
      {"nullable\\x", "C:\\Reelsmith\\nullable\\x"},
      {"dvdx\\a", "C:\\Reelsmith\\dvdx\\a"},
      {"Plugins\\rsm\\a", "C:\\Reelsmith\\Plugins\\rsm\\a"},
      {"\xB4\xF3\xD0\xA1.ini", "C:\\Reelsmith\\\xB4\xF3\xD0\xA1.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const std::string staged = std::string(kStaging) + "\\" + c.relative;
    char destination[kPathSize];
    ASSERT_TRUE(SafeInstallDestinationOf(kProgram, kStaging, staged.c_str(), destination,
                                         sizeof destination));
    EXPECT_STREQ(destination, c.destination);
  }
}

TEST(InstallTarget, NamesThatLeaveTheInstallationAreRefused) {
  const char* const relatives[] = {
      // Climbing out, or standing still.
      "..", "..\\Reelsmith.exe", "a\\..\\..\\x.dll", "a\\..", ".", ".\\x", "a\\.\\b",
      // Empty segments: a rooted or UNC-looking rest, a doubled or trailing separator.
      "", "\\Windows\\x.dll", "\\\\server\\share\\x", "a\\\\b", "a\\",
      // Drive letters and alternate data streams.
      "C:\\Windows\\x.dll", "D:x.dll", "x.dll:stream", "x.dll::$DATA",
      // Characters Windows reads as something else.
      "a/../../x", "a*.dll", "a?.dll", "a<b", "a>b", "a|b", "a\"b", "a\tb", "a\nb",
      // Windows drops trailing dots and spaces, so these are other names than they look.
      "...", "a.", "Patchling.exe.", "a ", "dir.\\x", "dir \\x",
      // Devices, with or without an extension, in any case and at any depth.
      "CON", "con", "nul.txt", "Plugins\\aux.dll", "PRN", "NUL .txt", "COM1", "com9.log",
      "LPT1", "lpt9.x", "CONIN$", "conout$", "COM\xB9", "LPT\xB2.txt",
      // Onto the staged files and the completion marker themselves.
      "dvd\\x.dll", "DVD\\@update@.log", "Dvd\\a\\b",
      // The other flavour's staging folder, and what the installer would skip or
      // resolve to another file: a leading dot, the marker, 8.3 short aliases.
      "rsm\\a", "RSM\\x.dll", "..name", ".hidden", "Plugins\\.x", "@update@.log",
      "PATC~XQN.EXE", "Plugins\\REELSM~1.DLL",
  };
  for (const char* relative : relatives) {
    SCOPED_TRACE(std::string("'") + relative + "'");
    const std::string staged = std::string(kStaging) + "\\" + relative;
    char destination[kPathSize];
    std::fill(destination, destination + sizeof destination, '#');
    EXPECT_FALSE(SafeInstallDestinationOf(kProgram, kStaging, staged.c_str(), destination,
                                          sizeof destination));
    EXPECT_STREQ(destination, "");
  }
}

TEST(InstallTarget, PathsOutsideTheStagingFolderAreRefused) {
  const char* const staged[] = {"C:\\Reelsmith\\dvdx\\a.dll", "C:\\Reelsmith\\dvd",
                                "C:\\Reelsmith\\rsm\\a.dll", "D:\\Reelsmith\\dvd\\a.dll"};
  for (const char* path : staged) {
    SCOPED_TRACE(path);
    char destination[kPathSize];
    EXPECT_FALSE(SafeInstallDestinationOf(kProgram, kStaging, path, destination, sizeof destination));
  }
  // Without a program folder nothing has a place.
  char destination[kPathSize];
  EXPECT_FALSE(SafeInstallDestinationOf("", "\\dvd", "\\dvd\\a.dll", destination, sizeof destination));
}

TEST(InstallTarget, ADestinationThatDoesNotFitIsRefused) {
  const std::string name(kPathSize - sizeof kProgram - 1, 'a');
  const std::string staged = std::string(kStaging) + "\\" + name;
  char destination[kPathSize];
  // Program folder + "\" + name fills the buffer exactly...
  ASSERT_TRUE(SafeInstallDestinationOf(kProgram, kStaging, staged.c_str(), destination,
                                       sizeof destination));
  EXPECT_EQ(std::string(destination).size(), kPathSize - 1);
  // ...one character more does not fit.
  EXPECT_FALSE(SafeInstallDestinationOf(kProgram, kStaging, (staged + "b").c_str(), destination,
                                        sizeof destination));
  EXPECT_STREQ(destination, "");
}

TEST(InstallTarget, SafeRelativeNameDirectly) {
  EXPECT_TRUE(IsSafeRelativeName("Plugins\\x.dll"));
  EXPECT_FALSE(IsSafeRelativeName("Plugins\\..\\..\\x.dll"));
  EXPECT_FALSE(IsSafeRelativeName(""));
}

TEST(InstallTarget, SpecialNames) {
  const struct {
    const char* path;
    bool program;
  } programs[] = {
      {"C:\\Reelsmith\\Patchling.exe", true}, {"C:\\Reelsmith\\PATCHLING.EXE", true},
      {"C:\\Reelsmith\\Plugins\\patchling.exe", true}, {"Patchling.exe", true},
      {"C:\\Reelsmith\\Patchling.exe.bak", false}, {"C:\\Reelsmith\\XPatchling.exe", false},
      {"C:\\Reelsmith\\Patchling.ex", false}, {"C:\\Patchling.exe\\x", false},
  };
  for (const auto& c : programs) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsPatchlingProgram(c.path), c.program);
  }
  EXPECT_TRUE(IsCompletionMarkerName("@update@.log"));
  EXPECT_TRUE(IsCompletionMarkerName("@UPDATE@.Log"));
  EXPECT_FALSE(IsCompletionMarkerName("@update@.log.bak"));
  EXPECT_FALSE(IsCompletionMarkerName("update@.log"));
}

}  // namespace

// The one name rule: every File value the check accepts is installed where it says
// once staged, and every value refused for its name gives a reason to tell.
TEST(InstallTarget, WhatTheCheckAcceptsTheInstallerAccepts) {
  const ManifestPlaces places = {34, 3, 12};
  const char* const values[] = {
      "a.dll", "Plugins/x.dll", "Language\\English.ini", "dvdx/a", "Plugins/rsm/a", "~x.txt",
      "long~name.txt", "name..txt", "a b/c d", "\xC4nderungen.txt",
      // and refused ones, which must not be offered
      "rsm/a", "DVD/x", ".hidden", "PATC~XQN.EXE", "@update@.log", "a/../b", "CON", "a:b", "",
  };
  for (const char* value : values) {
    SCOPED_TRACE(value);
    const bool accepted = IsAcceptedFileValue(value, places);
    const NameFault fault = CheckUpdateName(value, "/\\");
    EXPECT_EQ(accepted, fault == NameFault::kNone);
    if (!accepted) {
      EXPECT_NE(std::string(NameFaultText(fault)), "");
      continue;
    }
    char staged[kPathSize];
    char destination[kPathSize];
    ASSERT_TRUE(StagedPathOf(kProgram, "dvd", value, staged, sizeof staged));
    EXPECT_TRUE(SafeInstallDestinationOf(kProgram, kStaging, staged, destination, sizeof destination));
    EXPECT_TRUE(SafeInstallDestinationOf(kProgram, "C:\\Reelsmith\\rsm",
                                         (std::string("C:\\Reelsmith\\rsm") + (staged + std::strlen(kStaging))).c_str(),
                                         destination, sizeof destination));
  }
}
