// Numbered settings, looks, the settings folder and the default export folder.
#include <cstring>

#include "KitFixture.h"

namespace {

using KitSettingsTest = KitTest;

// The table is run twice, first without a settings file and then with one. No reset lies between,
// so the kit has to notice a file that appears while it is running.
TEST_F(KitSettingsTest, NumberedSettingsAnswerTheEditorsDefaultsOrTheSettingsFile) {
  struct Case {
    int number;
    intptr_t byDefault;
    intptr_t fromFile;
  } const cases[] = {
      {100, 0, 6},      {103, 0, 0},       {104, 0, 0x10000}, {252, 0, 3},  {308, 0, 1},
      {523, 1, 0},      {524, 0, 1},       {525, 1, 1},       {527, 1, 0},  {528, 0, -1},
      {999, 0, 0},  // unknown: 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(kit::Setting(c.number), c.byDefault);
  }
  // Covers the ways a value can be written: decimal, hexadecimal (0x10000 is 65536) and negative.
  // Setting 525 holds no number and keeps its default of 1, 999 is empty and stays 0, and 103 is
  // left out and keeps its default.
  WriteSettings("[Settings]\r\n100=6\r\n104=0x10000\r\n252=3\r\n308=1\r\n523=0\r\n524=1\r\n"
                "527=0\r\n528=-1\r\n525=junk\r\n999=\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(kit::Setting(c.number), c.fromFile);
  }
}

// The window handle travels as the integer result of the setting, so it is cast back before it is
// compared.
TEST_F(KitSettingsTest, SettingFiftyIsTheEditorsMainWindow) {
  EXPECT_EQ(kit::Setting(50), 0);
  HWND main = CreateWindowExA(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  RsKit_SetMainWindow(main);
  EXPECT_EQ(reinterpret_cast<HWND>(kit::Setting(50)), main);
  WriteSettings("[Settings]\r\n50=7\r\n");  // not a file setting
  EXPECT_EQ(reinterpret_cast<HWND>(kit::Setting(50)), main);
  // The kit lets go of the window before it is destroyed.
  RsKit_SetMainWindow(nullptr);
  DestroyWindow(main);
}

TEST_F(KitSettingsTest, TheAlternateLookAndImagesByNameAreOffUnlessSet) {
  EXPECT_FALSE(kit::AlternateLook());
  EXPECT_FALSE(kit::ImagesByName());
  WriteSettings("[Kit]\r\nAlternateLook=1\r\nImagesByName=0\r\n");
  EXPECT_TRUE(kit::AlternateLook());
  EXPECT_FALSE(kit::ImagesByName());
  // This text has no AlternateLook line, so that look has to fall back to off instead of keeping
  // the 1 read before.
  WriteSettings("[Kit]\r\nImagesByName=1\r\n");
  EXPECT_FALSE(kit::AlternateLook());
  EXPECT_TRUE(kit::ImagesByName());
}

// Only a plain file name is accepted: a folder part, a drive prefix, the parent folder, an empty
// name and null all fail, so the result cannot leave the settings folder.
TEST_F(KitSettingsTest, NamedFilesLieInTheSettingsFolder) {
  const std::string expected = settings_ / "DiscWright.cfg";
  struct Case {
    const char* name;
    size_t cap;
    bool ok;
    std::string path;
  } const cases[] = {
      {"DiscWright.cfg", MAX_PATH, true, expected},
      {"DiscWright.cfg", expected.size() + 1, true, expected},
      {"DiscWright.cfg", expected.size(), false, ""},  // one byte short
      {"", MAX_PATH, false, ""},
      {"..", MAX_PATH, false, ""},
      {"sub\\file.cfg", MAX_PATH, false, ""},
      {"C:file.cfg", MAX_PATH, false, ""},
      {nullptr, MAX_PATH, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    char buffer[MAX_PATH + 8];
    // The filler shows that a failed call really writes an empty string, since the buffer does not
    // start out as one.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(kit::SettingsFilePath(c.name, buffer, c.cap), c.ok);
    EXPECT_EQ(std::string(buffer), c.path);
  }
}

// The folder from the settings file comes back as written; the test makes no such folder.
TEST_F(KitSettingsTest, FolderQueryFiveIsTheDefaultExportFolder) {
  char buffer[MAX_PATH];
  ASSERT_TRUE(kit::FolderPath(5, buffer, sizeof buffer));
  EXPECT_GT(std::strlen(buffer), 2u);  // the user's documents, by default
  WriteSettings("[Kit]\r\nExportFolder=Z:\\titles\\out\r\n");
  ASSERT_TRUE(kit::FolderPath(5, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "Z:\\titles\\out");
  // The path needs 14 bytes with its terminator. The buffer still holds it from the call before,
  // so the empty string checked next shows that a failure clears it.
  EXPECT_FALSE(kit::FolderPath(5, buffer, 5));  // does not fit
  EXPECT_STREQ(buffer, "");
  for (int other : {0, 4, 6, -1}) EXPECT_FALSE(kit::FolderPath(other, buffer, sizeof buffer));
}

}  // namespace
