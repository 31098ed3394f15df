// The skinned message box with scripted answers, modal bracketing, help and page resets.
#include "KitFixture.h"

namespace {

// Gives the kit a real window as its main window, so that the modal tests can watch it being
// disabled and enabled again.
class KitDialogsTest : public KitTest {
protected:
  void SetUp() override {
    KitTest::SetUp();
    main_ = CreateWindowExA(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(main_, nullptr);
    RsKit_SetMainWindow(main_);
  }
  void TearDown() override {
    // The base class takes the main window away from the kit, so this runs before the window is
    // destroyed and the kit is not left with a dead handle.
    KitTest::TearDown();
    DestroyWindow(main_);
  }
  HWND main_ = nullptr;
};

// Type 1 is answered with Yes here and with No in the next test, so it is not the OK/Cancel box
// that Windows gives that number; 3 and 4 agree with MB_YESNOCANCEL and MB_YESNO.
TEST_F(KitDialogsTest, ScriptedBoxesGiveTheQueuedAnswersAndAreLogged) {
  KitTest_ScriptMessageBoxes(1);
  struct Case {
    unsigned type;
    int answer;
    const char* text;
  } const cases[] = {
      {0, IDOK, "Saved."},
      {4, IDYES, "Replace the file?"},
      {4, IDNO, "Replace the file?"},
      {1, IDYES, "A decision"},
      {3, IDCANCEL, "Stop writing?"},
      {3 | MB_ICONQUESTION, IDNO, "Stop writing and keep the file?"},
      {0 | MB_ICONERROR, IDOK, "An extension may not hold ':'"},
  };
  // The whole queue is filled before the first box, so a box that took an answer out of turn would
  // shift those after it.
  for (const Case& c : cases) KitTest_QueueAnswer(c.answer);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kit::SkinMessageBox(main_, c.text, c.type), c.answer);
    KitTestBox box;
    ASSERT_TRUE(KitTest_GetBox(index++, &box));
    EXPECT_EQ(box.owner, main_);
    // The icon bits must survive in the logged type, although they do not affect which answer is
    // given.
    EXPECT_EQ(box.type, c.type);
    EXPECT_EQ(box.answer, c.answer);
    EXPECT_EQ(box.scripted, 1);
    EXPECT_STREQ(box.text, c.text);
  }
  EXPECT_EQ(KitTest_BoxCount(), index);
  EXPECT_EQ(KitTest_UnscriptedBoxes(), 0);
  EXPECT_EQ(KitTest_ModalDepth(), 0);
}

// With nothing queued the answer depends on the buttons alone: OK, No or Cancel, and an icon bit
// changes nothing.
TEST_F(KitDialogsTest, AnUnscriptedBoxIsLoggedAsAFailureAndAnsweredCautiously) {
  KitTest_ScriptMessageBoxes(1);
  struct Case {
    unsigned type;
    int answer;
  } const cases[] = {{0, IDOK}, {1, IDNO}, {3, IDCANCEL}, {4, IDNO}, {3 | MB_ICONWARNING, IDCANCEL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(kit::SkinMessageBox(nullptr, "unexpected", c.type), c.answer);
  }
  EXPECT_EQ(KitTest_UnscriptedBoxes(), 5);
  KitTestBox box;
  // Five boxes were logged, so index 4 is the last and index 5 must be refused.
  ASSERT_TRUE(KitTest_GetBox(4, &box));
  EXPECT_EQ(box.scripted, 0);
  EXPECT_FALSE(KitTest_GetBox(5, &box));
}

// Brackets nest: the inner end lowers the depth from 2 to 1, and only the outer end, at depth 0,
// enables the main window again.
TEST_F(KitDialogsTest, ModalBracketsDisableTheMainWindowUntilTheLastEnd) {
  ASSERT_TRUE(IsWindowEnabled(main_));
  const intptr_t outer = kit::ModalBegin(nullptr);
  EXPECT_NE(outer, 0);
  EXPECT_FALSE(IsWindowEnabled(main_));
  const intptr_t inner = kit::ModalBegin(nullptr);
  EXPECT_NE(inner, outer);
  EXPECT_EQ(KitTest_ModalDepth(), 2);
  kit::ModalEnd(nullptr, inner);
  EXPECT_FALSE(IsWindowEnabled(main_));
  kit::ModalEnd(nullptr, outer);
  EXPECT_TRUE(IsWindowEnabled(main_));
  EXPECT_EQ(KitTest_ModalDepth(), 0);
  EXPECT_EQ(KitTest_ModalErrors(), 0);
}

TEST_F(KitDialogsTest, AnEndThatMatchesNoOpenBracketIsAnError) {
  const intptr_t outer = kit::ModalBegin(nullptr);
  const intptr_t inner = kit::ModalBegin(nullptr);
  // The refused end closes nothing, so the depth stays 2 and both brackets can still be ended in
  // the right order.
  kit::ModalEnd(nullptr, outer);  // out of order
  EXPECT_EQ(KitTest_ModalErrors(), 1);
  EXPECT_EQ(KitTest_ModalDepth(), 2);
  kit::ModalEnd(nullptr, inner);
  kit::ModalEnd(nullptr, outer);
  kit::ModalEnd(nullptr, outer);  // a second end
  // The repeated end is counted as an error, but it must not push the depth below 0 or disable the
  // window.
  EXPECT_EQ(KitTest_ModalErrors(), 2);
  EXPECT_EQ(KitTest_ModalDepth(), 0);
  EXPECT_TRUE(IsWindowEnabled(main_));
}

TEST_F(KitDialogsTest, HelpAndPageResetsAreRecorded) {
  kit::ShowHelp("discwright_output.htm");
  // A null topic still counts as a request and is logged as an empty string.
  kit::ShowHelp(nullptr);
  kit::PageReset();
  EXPECT_EQ(KitTest_HelpCount(), 2);
  char topic[64];
  ASSERT_TRUE(KitTest_GetHelpTopic(0, topic, sizeof topic));
  EXPECT_STREQ(topic, "discwright_output.htm");
  ASSERT_TRUE(KitTest_GetHelpTopic(1, topic, sizeof topic));
  EXPECT_STREQ(topic, "");
  EXPECT_FALSE(KitTest_GetHelpTopic(2, topic, sizeof topic));
  EXPECT_EQ(KitTest_PageResets(), 1);
}

}  // namespace
