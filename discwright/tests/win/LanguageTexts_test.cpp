// The language module carries a text for every id DiscWright uses, and every text used
// as a format takes exactly its callers' arguments through the safe formatter.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "discwright/host/LanguageIds.h"
#include "discwright/host/UiKit.h"
#include "discwright/profile/FormatText.h"
#include "editor/kit/kit_test.h"

namespace {

// Fetches texts by id from the kit's language module and checks them in two ways: the ids in the
// two id tables must resolve to real texts, and the format texts are run through dw::FormatText
// with sample arguments. The kit is reset before and after each test.
class LanguageTextsTest : public testing::Test {
protected:
  void SetUp() override { KitTest_Reset(); }  // the shipped RsLang.dll beside the kit
  void TearDown() override { KitTest_Reset(); }
};

TEST_F(LanguageTextsTest, EveryTextIdTheLibraryUsesResolves) {
  ASSERT_NE(kit::LanguageModule(), nullptr);
  EXPECT_TRUE(kit::TextTableLoaded());
  // The trace names the id in a failure, and EXPECT lets the loop go on, so one run reports every
  // bad id.
  for (int id : text::kDiscWrightTextIds) {
    SCOPED_TRACE(id);
    char buffer[2048];
    EXPECT_TRUE(kit::Text(id, buffer, sizeof buffer));
    EXPECT_GT(std::strlen(buffer), 3u);
  }
  for (int id : text::kOutputPageTextIds) {
    SCOPED_TRACE(id);
    char buffer[2048];
    EXPECT_TRUE(kit::Text(id, buffer, sizeof buffer));
    EXPECT_GT(std::strlen(buffer), 3u);
  }
}

TEST_F(LanguageTextsTest, EachFormatTextTakesItsCallersArguments) {
  struct Case {
    int id;
    // Sample values in the order the text consumes them; their number is compared with what was
    // substituted.
    dw::FormatArgs args;
  } const cases[] = {
      {text::kSourceNotOpened, {"Z:\\clips\\a.mpg"}},
      {text::kOutputPathInvalid, {"Z:\\out\\?.mpg"}},
      {text::kSourceGone, {"Z:\\clips\\a.mpg"}},
      {text::kBatchSummary, {4, 3}},
      {text::kValueOutOfRange, {"Width", 5000, 16, 4095, 4095}},
      {text::kMakeFolder, {"Z:\\out"}},
      {text::kOverwrite, {"Z:\\out\\a.mpg"}},
      {text::kFileInUseEditor, {"Z:\\out\\a.mpg"}},
      {text::kFileInUseTitle, {"Z:\\out\\a.mpg"}},
      {text::kOutputPathRefused, {"Z:\\out\\a.mpg"}},
      {text::kReadOnlyOutput, {"Z:\\out\\a.mpg"}},
      {text::kFolderUnusable, {"Z:\\out"}},
      {text::kLowSpace, {700, 12}},
      {43376, {"Z:\\clips\\a.rsp"}},                        // the output page's batch problems
      {43377, {"Z:\\clips\\a.rsp", "Z:\\out\\a.mpg"}},
      {43378, {"Z:\\out"}},
      {43379, {"Z:\\out"}},
      {43380, {"Z:\\clips\\a.rsp", "A source file could not be read."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    char format[2048];
    // ASSERT, because the buffer is used as a format next and must not be read if no text was
    // fetched.
    ASSERT_TRUE(kit::Text(c.id, format, sizeof format));
    size_t substituted = 0;
    const std::string text = dw::FormatText(format, c.args, &substituted);
    // Catches a text with too few conversions: kBatchSummary has two arguments, 4 and 3, so both
    // must be used.
    EXPECT_EQ(substituted, c.args.size()) << text;
    // The sample arguments contain no percent sign, so one found here came from the format. A
    // literal percent sign in a text would fail as well.
    EXPECT_EQ(text.find('%'), std::string::npos) << text;  // no conversion left over
  }
}

}  // namespace
