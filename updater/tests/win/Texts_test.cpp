/*
 * Checks where the updater's texts come from: the language file named in Configs/EditorOption.cfg
 * wins, the built-in string table follows, and an id found in neither gives an empty string. The
 * tests create a ScratchInstallation, whose constructor drops the cached texts, then write their
 * files and only then call LoadText, because the first lookup fixes the answer.
 */
#include "updater/engine/Texts_win.h"

#include <gtest/gtest.h>

#include "updater/tests/win/TestSupport.h"

using namespace patchling;

namespace {

// Call it before the first LoadText of a test. A failing ASSERT here leaves only this helper, not
// the calling test.
void UseLanguage(const ScratchInstallation& install, const std::string& name,
                 const std::string& fileBytes) {
  ASSERT_TRUE(WriteFileBytes(install / "Configs/EditorOption.cfg",
                             "[General]\r\nLanguage=" + name + "\r\n"));
  ASSERT_TRUE(WriteFileBytes(install / ("Language/" + name + ".ini"), fileBytes));
}

TEST(Texts, BuiltInTextsComeFromTheStringTable) {
  ScratchInstallation install;
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {102, "Abort"},
      {106, "A newer version is available. (total size: %s)"},
      {114, "500,310"},
      {115, "Arial"},
      {116, "12"},
      {119, "You have downloaded all the update files.\n\nPlease restart the editor to install "
            "the new update.\n"},
      {121, "Speed: %5.1f Kb/s    Remaining:"},
      {122, "Press OK to cancel the update.\n"},
      {124, "Press \"Download\" to download update files."},
      {126, "Press \"Download\" to download again."},
      {131, "One or more files could not be updated. Please ensure that the application is\n"
            "closed and that you have the permission to modify files.\n\nPress OK to start the "
            "application without update."},
      {132, ", Remaining: "},
      {112, ""},   // not in the table
      {9999, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_STREQ(LoadText(c.id), c.text);
  }
  EXPECT_EQ(std::string(LoadText(120)).rfind("You can download the latest version from\n\nhttp", 0), 0u);
}

TEST(Texts, LanguageFileOverridesTexts) {
  ScratchInstallation install;
  // One file holds the parser's edge cases: of two entries for 103 the first wins, blanks before
  // 105 are skipped, a written \n in 119 becomes a line break, and the next section header ends
  // the search.
  UseLanguage(install, "Deutsch",
              "[patchling.exe]\r\n103=Herunterladen\r\n103=Zweite\r\n  105=Fertig\r\n"
              "0=Null\r\n119=Zeile eins\\nZeile zwei\r\n[other.exe]\r\n104=Pruefen\r\n");
  EXPECT_STREQ(LoadText(103), "Herunterladen");
  EXPECT_STREQ(LoadText(105), "Fertig");
  EXPECT_STREQ(LoadText(119), "Zeile eins\nZeile zwei");
  EXPECT_STREQ(LoadText(104), "Check");  // after the section: built in
  EXPECT_STREQ(LoadText(102), "Abort");
}

TEST(Texts, TextsAreCachedForTheProcess) {
  ScratchInstallation install;
  UseLanguage(install, "Deutsch", "[patchling.exe]\r\n103=Herunterladen\r\n");
  const char* first = LoadText(103);
  const char* builtIn = LoadText(104);
  DeleteTree(install / "Language");
  // Compares pointers, not characters: the same buffer must come back although the file it was
  // read from is gone.
  EXPECT_EQ(LoadText(103), first);
  EXPECT_EQ(LoadText(104), builtIn);
  EXPECT_STREQ(first, "Herunterladen");
}

TEST(Texts, Utf16LanguageFile) {
  ScratchInstallation install;
  const std::u16string text = u"[patchling.exe]\r\n103=T\u00e9l\u00e9charger\r\n";
  // The byte order mark for little endian, so the loop adds the low byte first: U+00E9 becomes E9
  // 00.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  UseLanguage(install, "Francais", bytes);
  // Converted through the system code page (1252 here: é is 0xE9).
  EXPECT_STREQ(LoadText(103), "T\xE9l\xE9" "charger");
}

TEST(Texts, MissingOrEmptyOverrideFilesMeanBuiltInTexts) {
  {
    ScratchInstallation install;  // no EditorOption.cfg
    EXPECT_STREQ(LoadText(103), "Download");
  }
  {
    // Each block has its own installation, so texts cached by the block before cannot answer here.
    ScratchInstallation install;  // an empty language name
    ASSERT_TRUE(WriteFileBytes(install / "Configs/EditorOption.cfg", "[General]\r\nLanguage=\r\n"));
    EXPECT_STREQ(LoadText(103), "Download");
  }
  {
    ScratchInstallation install;  // a language without its file
    ASSERT_TRUE(WriteFileBytes(install / "Configs/EditorOption.cfg",
                               "[General]\r\nLanguage=Klingon\r\n"));
    EXPECT_STREQ(LoadText(103), "Download");
  }
}

}  // namespace
