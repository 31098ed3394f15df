// The language module and its texts.
#include <cstring>

#include "KitFixture.h"

namespace {

// Looks texts up by id through kit::Text and checks the language module behind them. Each test
// starts with the kit pointed at a small test module; the last two tests then point it elsewhere.
// That choice is state held inside the kit, and a later call replaces it even after lookups.
// Dialogs, menus and bitmaps are read straight from the handle that kit::LanguageModule gives.
class KitTextsTest : public KitTest {
protected:
  void SetUp() override {
    KitTest::SetUp();
    KitTest_SetLanguageModule(TestModule("KitTestTexts.dll").c_str());
  }
};

TEST_F(KitTextsTest, TextsAreCutAtEachCallersCapacityAndAlwaysTerminated) {
  // Longer than the 2048 capacity and shorter than 4096, so the same text is seen both cut and
  // whole.
  const std::string longText(3000, 'x');
  struct Case {
    int id;
    size_t cap;
    std::string expected;
  } const cases[] = {
      {1, 1, ""},
      {1, 2, "H"},
      {1, 12, "Hello, worl"},
      {1, 13, "Hello, world"},
      {1, 64, "Hello, world"},
      {2, 12, longText.substr(0, 11)},
      {2, 64, longText.substr(0, 63)},
      {2, 260, longText.substr(0, 259)},
      {2, 2048, longText.substr(0, 2047)},
      {2, 4096, longText},
      {17, 64, "seventeen"},   // another block of the table
      {31, 64, "thirty-one"},  // the last text of a block
      {4000, 64, "four thousand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " in " << c.cap);
    // Sixteen spare bytes keep a small overrun inside memory the test owns, where the '#' at index
    // cap reveals it.
    std::string buffer(c.cap + 16, '#');
    // A cut text still counts as found: id 2 with 12 bytes gives 11 characters, the terminator and
    // true.
    EXPECT_TRUE(kit::Text(c.id, &buffer[0], c.cap));
    EXPECT_EQ(std::string(buffer.c_str()), c.expected);
    EXPECT_EQ(buffer[c.cap], '#') << "written past the capacity";
  }
}

TEST_F(KitTextsTest, AMissingIdGivesAnEmptyTextAndFalse) {
  // String tables come in blocks of 16, so 16 shares a block with the present 17 and 31, while 32
  // opens the next. -1 and 70000 do not fit a 16-bit id and must not wrap round to another text.
  for (int id : {0, 3, 16, 18, 32, 3999, 4001, 65535, -1, 70000}) {
    SCOPED_TRACE(id);
    char buffer[32] = "untouched";
    EXPECT_FALSE(kit::Text(id, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
  }
  char one = 'x';
  EXPECT_FALSE(kit::Text(1, &one, 0));  // no room at all: nothing written
  EXPECT_EQ(one, 'x');
}

TEST_F(KitTextsTest, TheModuleIsLoadedOnceAndCarriesTemplatesMenusAndBitmaps) {
  HMODULE module = kit::LanguageModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(kit::LanguageModule(), module);
  EXPECT_TRUE(kit::TextTableLoaded());

  EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(100), MAKEINTRESOURCEA(5)), nullptr);
  HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(100), nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  char caption[32];
  GetWindowTextA(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "Template 100");
  DestroyWindow(dialog);

  HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(200));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemID(menu, 0), 1001u);
  DestroyMenu(menu);

  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(300), IMAGE_BITMAP, 0,
                                                   0, LR_CREATEDIBSECTION));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmHeight, 1);
  DeleteObject(bitmap);

  kit::ReleaseLanguageModule();
  char buffer[16];
  EXPECT_TRUE(kit::Text(1, buffer, sizeof buffer));  // loaded again on the next use
}

TEST_F(KitTextsTest, WithoutATextTableOrWithoutAModuleThereAreNoTexts) {
  struct Case {
    const char* module;
    // Whether the module itself loads; in both cases the lookup must fail and still empty the
    // buffer.
    bool loads;
  } const cases[] = {{"KitTestNoTexts.dll", true}, {"NoSuchLanguage.dll", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    KitTest_SetLanguageModule(TestModule(c.module).c_str());
    EXPECT_EQ(kit::LanguageModule() != nullptr, c.loads);
    EXPECT_FALSE(kit::TextTableLoaded());
    char buffer[16] = "untouched";
    EXPECT_FALSE(kit::Text(1, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
  }
}

TEST_F(KitTextsTest, TheShippedModuleIsFoundBesideTheKit) {
  // Null drops the test module chosen in SetUp and returns the kit to its default.
  KitTest_SetLanguageModule(nullptr);
  ASSERT_NE(kit::LanguageModule(), nullptr);
  char path[MAX_PATH];
  GetModuleFileNameA(kit::LanguageModule(), path, sizeof path);
  EXPECT_NE(std::strstr(path, "RsLang.dll"), nullptr) << path;
  EXPECT_TRUE(kit::TextTableLoaded());
}

}  // namespace
