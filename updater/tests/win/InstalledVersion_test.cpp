// GetInstalledVersion on real files: the fixture modules built by windres (both widths,
// loaded as data files) and .ini, .chm and other files written into a scratch folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updater/engine/VersionProbe.h"

using namespace patchling;

namespace {

using Bytes = std::string;

// Expects the build folder to be reachable on drive Z:. For "i686" and "comma" the result ends in
// \fixtures\versions\i686\comma.dll, with every slash turned into a backslash.
std::string FixtureModule(const char* arch, const char* name) {
  std::string path = std::string("Z:") + PATCHLING_TEST_BUILD_DIR + "/fixtures/versions/" + arch +
                     "/" + name + ".dll";
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Puts a zero byte after each character, which is UTF-16 with the low byte first. That holds for
// ASCII only: "ab" becomes 61 00 62 00.
std::string Utf16(const std::string& ascii) {
  std::string bytes;
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// Builds a file of exactly size bytes, filled with x, with the text at the given offset, which
// must not lie beyond size. Text that would run past the end is cut off by the substr.
std::string At(size_t size, size_t offset, const std::string& text) {
  std::string file(size, 'x');
  file.replace(offset, text.size(), text);
  return file.substr(0, size);
}

class InstalledVersion : public ::testing::Test {
protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    folder_ = std::string(temp) + "patchling_versions_" + std::to_string(GetCurrentProcessId());
    // The result is ignored because the folder may be left from an earlier run with the same
    // process id; the check below only asks that it exists.
    CreateDirectoryA(folder_.c_str(), nullptr);
    ASSERT_NE(GetFileAttributesA(folder_.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  void TearDown() override {
    // RemoveDirectoryA removes only an empty folder, so a file that is not listed in written_
    // would keep it in place.
    for (const std::string& path : written_) DeleteFileA(path.c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  std::string Write(const std::string& name, const Bytes& bytes) {
    std::string path = folder_ + "\\" + name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    // An empty file skips the write, and written stays 0, which still matches the size below.
    if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(written, bytes.size());
    written_.push_back(path);
    return path;
  }
  std::string Copy(const std::string& from, const std::string& name) {
    std::string path = folder_ + "\\" + name;
    EXPECT_TRUE(CopyFileA(from.c_str(), path.c_str(), FALSE)) << from;
    written_.push_back(path);
    return path;
  }

  std::string folder_;
  std::vector<std::string> written_;
};

TEST_F(InstalledVersion, ModulesGiveTheirFileVersionString) {
  // A version is four parts of 16 bits. In "spill" the part 70000 is 65536 + 4464, so 4464
  // (0x1170) stays and 1 is carried into the part before it, giving 1.3.4464.4.
  struct Case {
    const char* name;
    int64_t version;
  } cases[] = {
      {"comma", PackVersion(2, 5, 0, 11)},        // "2, 5, 0, 11"
      {"dotted", PackVersion(2, 5, 0, 11)},       // "2.5.0.11"
      {"spill", static_cast<int64_t>(0x0001000311700004u)},  // "1.2.70000.4"
      {"twoversions", PackVersion(7, 7, 7, 7)},   // the named resource is enumerated first
      {"noversion", 0},
  };
  for (const char* arch : {"i686", "x86_64"}) {
    for (const Case& c : cases) {
      std::string path = FixtureModule(arch, c.name);
      // A missing fixture would also give version 0 and let the "noversion" case pass without
      // testing anything.
      ASSERT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
      EXPECT_EQ(GetInstalledVersion(path.c_str()), c.version) << arch << "/" << c.name;
    }
  }
  // The part of 70000 raised the second part from 2 to 3.
  EXPECT_EQ(GetInstalledVersion(FixtureModule("x86_64", "spill").c_str()),
            PackVersion(1, 3, 0x1170, 4));
}

TEST_F(InstalledVersion, AnyOtherExtensionIsProbedAsAModuleAndReleased) {
  const std::string comma = FixtureModule("i686", "comma");
  // No extension, .exe, .AX and a name where .ini is not the last extension: none of these may be
  // taken for an .ini or .chm file.
  for (const char* name : {"Reelsmith", "Reelsmith.exe", "filter.AX", "settings.ini.bak"}) {
    std::string path = Copy(comma, name);
    EXPECT_EQ(GetInstalledVersion(path.c_str()), PackVersion(2, 5, 0, 11)) << name;
    // The module was freed: the installer can copy over the file right away (a file
    // still mapped cannot be overwritten).
    EXPECT_TRUE(CopyFileA(comma.c_str(), path.c_str(), FALSE)) << name;
  }
  const std::string noVersion = FixtureModule("x86_64", "noversion");
  std::string none = Copy(noVersion, "noversion.dll");
  EXPECT_EQ(GetInstalledVersion(none.c_str()), 0);
  EXPECT_TRUE(CopyFileA(noVersion.c_str(), none.c_str(), FALSE));
}

TEST_F(InstalledVersion, FilesThatAreNoModulesOrMissingGiveZero) {
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"notes.txt", "version=1.2.3.4\r\n" + Utf16(std::string("FileVersion\0\0" "1.2.3.4", 20))},
      {"movie.dat", std::string("MZ\x90\0\x03\0\0\0", 8) + std::string(600, '\0')},
      {"empty.dat", ""},
  };
  for (const Case& c : cases) {
    std::string path = Write(c.name, c.bytes);
    EXPECT_EQ(GetInstalledVersion(path.c_str()), 0) << c.name;
  }
  for (const char* name : {"missing.dll", "missing.ini", "missing.chm", "missing"}) {
    EXPECT_EQ(GetInstalledVersion((folder_ + "\\" + name).c_str()), 0) << name;
  }
  EXPECT_EQ(GetInstalledVersion(""), 0);
  EXPECT_EQ(GetInstalledVersion(nullptr), 0);
}

TEST_F(InstalledVersion, IniFilesCarryAVersionLineInTheirFirst96Bytes) {
  const std::string mark = "\xFF\xFE";
  // In "cut.ini" the value starts at byte 81 + 8 = 89, so seven bytes remain before byte 96:
  // "12.34.5", which reads as 12.34.5.0. In "late.ini" the line starts at byte 96 and is not seen.
  // The extension matches in any case, the word version only in lower case.
  struct Case {
    const char* name;
    Bytes bytes;
    int64_t version;
  } cases[] = {
      {"SETTINGS.INI", "[Patchling]\r\nversion=1.0.2.0\r\n", PackVersion(1, 0, 2, 0)},
      {"commas.ini", "version=2, 5, 0, 11\r\n", PackVersion(2, 5, 0, 11)},
      {"cut.ini", std::string(81, ';') + "version=12.34.56.78\r\n", PackVersion(12, 34, 5, 0)},
      {"late.ini", std::string(96, ';') + "version=1.2.3.4\r\n", 0},
      {"capital.ini", "Version=1.2.3.4\r\n", 0},
      {"wide.ini", mark + Utf16("[Patchling]\r\nversion=3.0.1\r\n"), PackVersion(3, 0, 1, 0)},
      // Characters 0 (the mark) to 47 are searched: "5.6.7" of the value remain.
      {"widecut.ini", mark + Utf16(std::string(34, ';') + "version=5.6.7.8"), PackVersion(5, 6, 7, 0)},
      {"widelate.ini", mark + Utf16(std::string(47, ';') + "version=1.2.3.4"), 0},
      {"empty.ini", "", 0},
  };
  for (const Case& c : cases) {
    std::string path = Write(c.name, c.bytes);
    EXPECT_EQ(GetInstalledVersion(path.c_str()), c.version) << c.name;
  }
}

TEST_F(InstalledVersion, IniFileOpenForReadingElsewhereIsStillRead) {
  std::string path = Write("open.ini", "version=4.3.2.1\r\n");
  // With this handle open, a second open succeeds only if it asks for no write access and itself
  // shares reading.
  HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetInstalledVersion(path.c_str()), PackVersion(4, 3, 2, 1));
  // The handle does not share deletion, so it has to be closed before TearDown can delete the
  // file.
  CloseHandle(other);
}

TEST_F(InstalledVersion, HelpFilesCarryAMarkerInBytes256To767) {
  // The marker is nine bytes long and needs at least one byte of value inside the window. At 758
  // it ends at 766 and only the 9 of "98.7" is read; at 759 it ends at 767 and nothing is left.
  // The same holds for short files: 265 bytes give 0, 266 bytes give 5.0.0.0.
  struct Case {
    const char* name;
    Bytes bytes;
    int64_t version;
  } cases[] = {
      {"first.chm", At(4096, 256, "@version@1.2.3.4;"), PackVersion(1, 2, 3, 4)},
      {"CAPITAL.CHM", At(4096, 500, "@version@2, 5, 0, 11;"), PackVersion(2, 5, 0, 11)},
      {"early.chm", At(4096, 100, "@version@1.2.3.4;"), 0},
      {"across.chm", At(4096, 255, "@version@1.2.3.4;"), 0},
      // The last start tried ends the marker at byte 766; one byte of value was read.
      {"last.chm", At(4096, 758, "@version@98.7;"), PackVersion(9, 0, 0, 0)},
      {"end767.chm", At(4096, 759, "@version@1.2;"), 0},
      {"short9.chm", At(256 + 9, 256, "@version@"), 0},
      {"short10.chm", At(256 + 10, 256, "@version@5"), PackVersion(5, 0, 0, 0)},
      {"tiny.chm", At(100, 10, "@version@1.2"), 0},
  };
  for (const Case& c : cases) {
    std::string path = Write(c.name, c.bytes);
    EXPECT_EQ(GetInstalledVersion(path.c_str()), c.version) << c.name;
  }
}

}  // namespace
