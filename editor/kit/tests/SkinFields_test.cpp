// Skin drop-down lists, combos, edits and time-code edits: driven by the standard
// messages beside a plain control of the same class, each tells its parent what the plain
// one does; each state is drawn from its image cell; the time-code edit types, steps and
// commits time codes.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "discwright/host/UiKit.h"
#include "editor/kit/kit_test.h"
#include "testing/support/DibCanvas_win.h"
#include "testing/support/GuiObjects_win.h"
#include "testing/support/Screenshot_win.h"
#include "testing/support/TestWindow_win.h"

namespace {

// Drives skin fields and plain Windows controls with the same messages under one parent window,
// whose procedure logs each control notification. The fixture builds that parent and empties the
// log, and `RunAlike` replays a script on a plain and a skin control and compares answers,
// notification codes and text. The remaining tests follow time-code values through typing and
// stepping, compare painted pixels with the image cells, and count GDI and USER objects over
// repeated creation. The log and the destroy switch are globals because a window procedure cannot
// reach the fixture, so a test clears or sets them just before the act it measures.
constexpr char kParentClass[] = "RsKitFieldParent";
// Both controls report to the same parent, and these ids are what tells their entries in the log
// apart.
constexpr int kPlainId = 4001;
constexpr int kSkinId = 4002;
std::vector<std::pair<int, int>> g_commands;  // id, code
// While set, `ParentProc` destroys the sender from inside its own EN_CHANGE, so the control's code
// resumes after its window has gone.
bool g_destroyOnChange = false;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // `lParam` holds the control's window for a notification and is zero for menu and accelerator
  // commands, which go on to the default procedure.
  if (message == WM_COMMAND && lParam) {
    g_commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    // The notification is sent, not posted, so this runs before the control gets back from telling
    // its parent.
    if (g_destroyOnChange && HIWORD(wParam) == EN_CHANGE) DestroyWindow(reinterpret_cast<HWND>(lParam));
    return 0;
  }
  if (message == WM_ERASEBKGND) {
    return testsupport::EraseWithColour(hwnd, reinterpret_cast<HDC>(wParam), RGB(59, 81, 101));
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Delivers what is queued and returns when the queue is empty, without waiting. Posted messages
// then land in the log before it is read.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

std::string TextOf(HWND hwnd) {
  // Room for 255 characters and the terminator; a longer text would be cut.
  char text[256] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// The codes one control sent, in order.
std::vector<int> CodesOf(int id) {
  std::vector<int> codes;
  for (const auto& c : g_commands)
    if (c.first == id) codes.push_back(c.second);
  return codes;
}

bool Contains(const std::vector<int>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// One step of a script that drives a control by messages, and the codes it must send.
struct Step {
  const char* what;
  // Returns a single number to compare, so a step with several answers packs them by powers of
  // ten. Filling the list gives 0 + 1*10 + 2*100 = 210 when the items land at indexes 0, 1 and 2.
  std::function<LRESULT(HWND)> run;
  // A minimum, not the full list: the exact codes and their order come from the plain control. An
  // empty list therefore still demands equality with it.
  std::vector<int> expected;
};

class SkinFieldsTest : public testing::Test {
protected:
  void SetUp() override {
    KitTest_Reset();
    parent_ = testsupport::MakeTestWindow({kParentClass, ParentProc, LoadCursor(nullptr, IDC_ARROW)}, "fields", 40,
                                          40, 420, 260);
    ASSERT_NE(parent_, nullptr);
    SetForegroundWindow(parent_);
    SetFocus(parent_);
    // Emptied after the window is made and focused, so a test begins with an empty log.
    g_commands.clear();
    g_destroyOnChange = false;
  }
  void TearDown() override {
    // Takes the child controls with it, so none of them is alive when the kit is reset.
    DestroyWindow(parent_);
    KitTest_Reset();
  }

  HWND Skin(kit::SkinKind kind, RECT rect, DWORD style = WS_VISIBLE | WS_TABSTOP, int id = kSkinId) {
    return kit::CreateSkinControl(kind, style, rect, parent_, id, nullptr);
  }
  // For a child window the menu argument of CreateWindowEx carries the control id, hence the cast
  // of `kPlainId`.
  HWND Plain(const char* className, DWORD style, RECT rect) {
    return CreateWindowExA(0, className, "", style | WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPlainId)), GetModuleHandleA(nullptr),
                           nullptr);
  }

  // Runs each step on the plain control and then on the skin one: both must answer
  // alike and tell the parent the same codes, among them the step's `expected`.
  void RunAlike(HWND plain, HWND skin, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      // Cleared before each half as well as filtered by id, so codes from the other control or
      // from the previous step cannot be counted.
      g_commands.clear();
      const LRESULT plainAnswer = step.run(plain);
      // Pumped before the codes are read, so that notifications which follow from posted messages
      // belong to this step.
      Pump();
      const std::vector<int> plainCodes = CodesOf(kPlainId);
      g_commands.clear();
      const LRESULT skinAnswer = step.run(skin);
      Pump();
      const std::vector<int> skinCodes = CodesOf(kSkinId);
      EXPECT_EQ(skinAnswer, plainAnswer) << step.what;
      // Vectors are compared whole: a code sent twice, left out or sent in another order fails.
      EXPECT_EQ(skinCodes, plainCodes) << step.what;
      for (int code : step.expected) EXPECT_TRUE(Contains(skinCodes, code)) << step.what << ": code " << code;
      // The text is compared after every step, so a difference shows at the step that caused it
      // and not at a later one.
      EXPECT_EQ(TextOf(skin), TextOf(plain)) << step.what;
    }
  }

  // A pixel of image `id`'s cell (column of four) as the image draws it alone.
  static COLORREF CellPixel(int id, int column, int x, int y) { return ImageCellPixel(id, 4, 1, column, 0, x, y); }

  HWND parent_ = nullptr;
};

LRESULT Send(HWND h, UINT message, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(h, message, w, l); }
LRESULT SendText(HWND h, UINT message, WPARAM w, const char* text) {
  return SendMessageA(h, message, w, reinterpret_cast<LPARAM>(text));
}

TEST_F(SkinFieldsTest, FieldsAreTheStandardClasses) {
  // The drop-down list style the pages give (0x5020000B) and a combo asked for as a list.
  HWND list = Skin(kit::SkinKind::DropDownList, {10, 10, 150, 120}, 0x5020000B);
  // The style asks for a list, but the kind decides: the table below expects CBS_DROPDOWN.
  HWND combo = Skin(kit::SkinKind::Combo, {160, 10, 300, 120}, WS_VISIBLE | CBS_DROPDOWNLIST);
  HWND edit = Skin(kit::SkinKind::Edit, {10, 50, 150, 70}, 0x50810080);
  HWND timeCode = Skin(kit::SkinKind::TimeCodeEdit, {160, 50, 300, 70}, 0x50810880);
  for (HWND h : {list, combo, edit, timeCode}) ASSERT_NE(h, nullptr);
  const struct {
    HWND hwnd;
    const char* className;
    // The combo type expected in the style; 0 marks an edit, for which that check is skipped.
    DWORD type;
  } cases[] = {{list, "ComboBox", CBS_DROPDOWNLIST}, {combo, "ComboBox", CBS_DROPDOWN},
               {edit, "Edit", 0}, {timeCode, "Edit", 0}};
  for (const auto& c : cases) {
    char name[32];
    GetClassNameA(c.hwnd, name, sizeof name);
    EXPECT_STREQ(name, c.className);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(c.hwnd, GWL_STYLE));
    // The low two bits of a combo box style hold its type: 2 for CBS_DROPDOWN, 3 for
    // CBS_DROPDOWNLIST. In an edit the same bits mean alignment, so they are not looked at.
    if (c.type) {
      EXPECT_EQ(style & 3u, c.type) << name;
    }
    // No system border may remain, as it would take its own room beside the three-pixel frame
    // measured below.
    EXPECT_EQ(style & WS_BORDER, 0u) << name;
    EXPECT_EQ(GetDlgCtrlID(c.hwnd), kSkinId);
    EXPECT_EQ(GetParent(c.hwnd), parent_);
    EXPECT_TRUE(kit::SetSkinFieldColours(c.hwnd, RGB(1, 2, 3), CLR_INVALID, CLR_INVALID)) << name;
  }
  EXPECT_TRUE(GetWindowLongPtrA(timeCode, GWL_STYLE) & ES_READONLY);
  // The frame is taken out of the edits' windows: 3 pixels each side.
  RECT window, client;
  GetWindowRect(edit, &window);
  GetClientRect(edit, &client);
  // A client rectangle starts at 0,0, so its right edge is its width. A window 140 wide must leave
  // a client area of 134.
  EXPECT_EQ(window.right - window.left - client.right, 6);
  EXPECT_EQ(window.bottom - window.top - client.bottom, 6);

  HWND button = kit::CreateSkinControl(kit::SkinKind::ImageButton, WS_VISIBLE, {10, 80, 90, 100}, parent_, 1, nullptr);
  ASSERT_NE(button, nullptr);
  // Field colours are for lists, combos and edits; a skin control of another kind must refuse
  // them.
  EXPECT_FALSE(kit::SetSkinFieldColours(button, 0, 0, 0));
  double seconds = 0;
  EXPECT_FALSE(kit::SetSkinTimeCodeFormat(edit, 25, 0)) << "a plain skin edit holds no time code";
  EXPECT_FALSE(kit::GetSkinTimeCodeSeconds(edit, &seconds));
  EXPECT_TRUE(kit::SetSkinButtonImage(list, 3002, nullptr)) << "the arrow image";
  EXPECT_FALSE(kit::SetSkinButtonImage(list, 99999, nullptr));

  // The edits' parent is hooked for their colours while one of them lives on it.
  constexpr char kHookCount[] = "RsKit.FieldParent";
  // The property value is a plain count cast to a handle, not a real handle. It is 2 for the edit
  // and the time-code edit, falls to 1 with the first and is removed with the second, while the
  // list and the combo, still alive, are not counted.
  EXPECT_EQ(GetPropA(parent_, kHookCount), reinterpret_cast<HANDLE>(2));
  DestroyWindow(edit);
  EXPECT_EQ(GetPropA(parent_, kHookCount), reinterpret_cast<HANDLE>(1));
  DestroyWindow(timeCode);
  EXPECT_EQ(GetPropA(parent_, kHookCount), nullptr);
}

TEST_F(SkinFieldsTest, ListsNotifyAsThePlainComboBoxDoes) {
  // The steps run in order on one control and lean on each other: after the fill, "DVD", "VCD" and
  // "SVCD" sit at 0, 1 and 2, and the later selections and the text lookup count on that. Moving a
  // step changes the answers of those after it.
  const std::vector<Step> common = {
      {"fill", [](HWND h) { return SendText(h, CB_ADDSTRING, 0, "DVD") + SendText(h, CB_ADDSTRING, 0, "VCD") * 10 +
                                   SendText(h, CB_ADDSTRING, 0, "SVCD") * 100; }, {}},
      {"count", [](HWND h) { return Send(h, CB_GETCOUNT); }, {}},
      {"select by message: no notification", [](HWND h) { return Send(h, CB_SETCURSEL, 1); }, {}},
      {"selection", [](HWND h) { return Send(h, CB_GETCURSEL); }, {}},
      {"select a string", [](HWND h) { return SendText(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), "SV"); }, {}},
      {"drop", [](HWND h) { return Send(h, CB_SHOWDROPDOWN, TRUE) + Send(h, CB_GETDROPPEDSTATE) * 10; },
       {CBN_DROPDOWN}},
      {"close", [](HWND h) { return Send(h, CB_SHOWDROPDOWN, FALSE) + Send(h, CB_GETDROPPEDSTATE) * 10; },
       {CBN_CLOSEUP}},
      {"focus comes and goes", [this](HWND h) {
         SetFocus(h);
         SetFocus(parent_);
         return static_cast<LRESULT>(0);
       }, {CBN_SETFOCUS, CBN_KILLFOCUS}},
      {"key up", [](HWND h) { return Send(h, WM_KEYDOWN, VK_UP) + Send(h, CB_GETCURSEL) * 10; }, {}},
      {"text of an item", [](HWND h) {
         char text[16] = "";
         // Index 2 is "SVCD", the third string added, and 16 bytes hold it with room to spare. The
         // pointer cannot be compared between controls, so the step answers whether the text
         // matched.
         Send(h, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
         return static_cast<LRESULT>(std::string(text) == "SVCD");
       }, {}},
  };
  // The keyboard changes a drop-down list's selection and says so.
  std::vector<Step> listSteps = common;
  // CBN_SELCHANGE is sent only if there is an item below the selection. The earlier steps select
  // "SVCD", the last item, and then go one up, which leaves room for this key.
  listSteps.push_back({"focus and key down", [](HWND h) {
                         SetFocus(h);
                         return Send(h, WM_KEYDOWN, VK_DOWN) + Send(h, CB_GETCURSEL) * 10;
                       }, {CBN_SELCHANGE}});
  listSteps.push_back({"click drops, click closes", [](HWND h) {
                         Send(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
                         // The button is released as well, since a combo box holds the mouse
                         // capture from the press on.
                         Send(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
                         // Read before the list is closed, which is done by message and not by a
                         // second click; afterwards the state would be 0 in any case.
                         const LRESULT dropped = Send(h, CB_GETDROPPEDSTATE);
                         Send(h, CB_SHOWDROPDOWN, FALSE);
                         return dropped;
                       }, {CBN_DROPDOWN, CBN_CLOSEUP}});
  // Typing into a combo's edit field.
  std::vector<Step> comboSteps = common;
  comboSteps.push_back({"type into the edit field", [](HWND h) {
                          COMBOBOXINFO info = {};
                          // GetComboBoxInfo fails unless the size is filled in. The window handle
                          // would then stay null and the step would answer 0.
                          info.cbSize = sizeof info;
                          GetComboBoxInfo(h, &info);
                          SetFocus(info.hwndItem);
                          // Characters go to the combo's inner edit window, which is the one that
                          // holds the text and turns them into edit notifications of the combo.
                          Send(info.hwndItem, WM_CHAR, '2');
                          Send(info.hwndItem, WM_CHAR, '5');
                          return static_cast<LRESULT>(info.hwndItem != nullptr);
                        }, {CBN_EDITUPDATE, CBN_EDITCHANGE}});
  comboSteps.push_back({"set the edit text", [](HWND h) { return SendText(h, WM_SETTEXT, 0, "29.97"); }, {}});

  HWND plainList = Plain("ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, {10, 10, 150, 120});
  HWND skinList = Skin(kit::SkinKind::DropDownList, {160, 10, 300, 120}, 0x5020000B);
  ASSERT_NE(plainList, nullptr);
  ASSERT_NE(skinList, nullptr);
  RunAlike(plainList, skinList, listSteps);
  // The next pair uses the same two ids, so this pair goes first and cannot add to its log.
  DestroyWindow(plainList);
  DestroyWindow(skinList);

  HWND plainCombo = Plain("ComboBox", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, {10, 10, 150, 120});
  HWND skinCombo = Skin(kit::SkinKind::Combo, {160, 10, 300, 120}, WS_VISIBLE | CBS_AUTOHSCROLL | WS_VSCROLL);
  ASSERT_NE(plainCombo, nullptr);
  ASSERT_NE(skinCombo, nullptr);
  RunAlike(plainCombo, skinCombo, comboSteps);
}

// Builds a script that both kinds of edit can run, so the text typed and inserted is made of
// digits and a colon, which a time-code edit takes. The text grows from step to step: "12", then
// "12:0", then "12:04" before the undo.
std::vector<Step> EditSteps(HWND parent, bool withFocus) {
  std::vector<Step> steps = {
      {"set text", [](HWND h) { return SendText(h, WM_SETTEXT, 0, "12"); }, {EN_CHANGE}},
      {"replace the selection", [](HWND h) {
         // An empty selection at 2 is the end of "12", so the insert gives "12:0" and leaves the
         // caret at 4. The answer is 4*100 + 4 = 404.
         Send(h, EM_SETSEL, 2, 2);
         Send(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(":0"));
         DWORD start = 0, end = 0;
         Send(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
         return static_cast<LRESULT>(start * 100 + end);
       }, {EN_CHANGE}},
      {"type", [](HWND h) { return Send(h, WM_CHAR, '4'); }, {EN_CHANGE}},
      {"undo", [](HWND h) { return Send(h, EM_CANUNDO) + Send(h, EM_UNDO) * 10; }, {EN_CHANGE}},
      {"limit and type past it", [](HWND h) {
         SendText(h, WM_SETTEXT, 0, "1234");
         // The limit equals the length of "1234", so the next character is refused with EN_MAXTEXT
         // and the length stays 4. The answer is 4 + 4*100 = 404.
         Send(h, EM_LIMITTEXT, 4);
         Send(h, EM_SETSEL, 4, 4);
         Send(h, WM_CHAR, '7');
         return Send(h, EM_GETLIMITTEXT) + Send(h, WM_GETTEXTLENGTH) * 100;
       }, {EN_MAXTEXT}},
      {"modified flag", [](HWND h) { return Send(h, EM_GETMODIFY); }, {}},
      {"read-only", [](HWND h) {
         const LRESULT set = Send(h, EM_SETREADONLY, TRUE);
         Send(h, WM_CHAR, '1');
         // Taken back, so the read-only state does not outlast its own step.
         Send(h, EM_SETREADONLY, FALSE);
         return set;
       }, {}},
  };
  if (withFocus) {
    // `parent` is captured by value because the step is run after this function has returned.
    steps.push_back({"focus comes and goes", [parent](HWND h) {
                       SetFocus(h);
                       SetFocus(parent);
                       return static_cast<LRESULT>(0);
                     }, {EN_SETFOCUS, EN_KILLFOCUS}});
  }
  return steps;
}

TEST_F(SkinFieldsTest, EditsNotifyAsThePlainEditDoes) {
  HWND plain = Plain("Edit", ES_AUTOHSCROLL | WS_BORDER, {10, 10, 150, 30});
  HWND skin = Skin(kit::SkinKind::Edit, {160, 10, 300, 30}, 0x50810080);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(skin, nullptr);
  RunAlike(plain, skin, EditSteps(parent_, true));
  // The time-code edit is such an edit while it is not left (leaving it puts the text in
  // its form).
  HWND plain2 = Plain("Edit", ES_AUTOHSCROLL | WS_BORDER, {10, 40, 150, 60});
  HWND timeCode = Skin(kit::SkinKind::TimeCodeEdit, {160, 40, 300, 60}, 0x50810080, kSkinId);
  // The second pair shares the ids of the first, so the first pair must be gone before `RunAlike`
  // reads the log by id.
  DestroyWindow(plain);
  DestroyWindow(skin);
  ASSERT_NE(timeCode, nullptr);
  RunAlike(plain2, timeCode, EditSteps(parent_, false));
}

TEST_F(SkinFieldsTest, TimeCodeEditTypesStepsAndCommits) {
  HWND edit = Skin(kit::SkinKind::TimeCodeEdit, {10, 10, 150, 30}, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
  ASSERT_NE(edit, nullptr);
  // A rate of zero and an unknown form, 7, must both be refused. The next call then sets the
  // format the rest of the test works in: 25 frames a second, form 0.
  EXPECT_FALSE(kit::SetSkinTimeCodeFormat(edit, 0, 0));
  EXPECT_FALSE(kit::SetSkinTimeCodeFormat(edit, 25, 7));
  ASSERT_TRUE(kit::SetSkinTimeCodeFormat(edit, 25, 0));
  EXPECT_EQ(TextOf(edit), "0:00:00:00");
  ASSERT_TRUE(kit::SetSkinTimeCodeSeconds(edit, 10));
  EXPECT_EQ(TextOf(edit), "0:00:10:00");

  auto caretAt = [&](int at) { Send(edit, EM_SETSEL, at, at); };
  auto caret = [&] {
    DWORD start = 0, end = 0;
    Send(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // With an empty selection both ends are the caret; the end is the one compared.
    return static_cast<int>(end);
  };
  auto value = [&] {
    // Starts at a value no case expects, so a read that fails cannot pass for zero.
    double s = -1;
    EXPECT_TRUE(kit::GetSkinTimeCodeSeconds(edit, &s));
    return s;
  };
  // The rows run on one edit, each from the value the last one left; only the caret is set anew.
  // In "0:00:10:00" the hours end at 1, the minutes at 4, the seconds at 7 and the frames at 10,
  // and the caret picks the field to step. An arrow or wheel notch moves it by one, a page key by
  // ten: ten minutes added to 9.04 seconds give 609.04.
  const struct {
    const char* what;
    int caret;
    std::function<void()> act;
    const char* text;
    // A step leaves the caret at the end of the field it changed: from 3, inside the minutes, it
    // goes to 4.
    int newCaret;
    // One frame at 25 a second is 0.04 seconds. The last row takes an hour from 9.12 seconds,
    // which would be negative, so the whole value stops at 0 and not just the hours.
    double seconds;
  } cases[] = {
      {"up on the frames", 10, [&] { Send(edit, WM_KEYDOWN, VK_UP); }, "0:00:10:01", 10, 10.04},
      {"down on the seconds", 7, [&] { Send(edit, WM_KEYDOWN, VK_DOWN); }, "0:00:09:01", 7, 9.04},
      {"page up on the minutes", 3, [&] { Send(edit, WM_KEYDOWN, VK_PRIOR); }, "0:10:09:01", 4, 609.04},
      {"wheel, two notches, on the frames", 10,
       [&] { Send(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), 0); }, "0:10:09:03", 10, 609.12},
      {"page down on the minutes", 4, [&] { Send(edit, WM_KEYDOWN, VK_NEXT); }, "0:00:09:03", 4, 9.12},
      {"down on the hours, stopped at zero", 0, [&] { Send(edit, WM_KEYDOWN, VK_DOWN); }, "0:00:00:00", 1, 0},
  };
  for (const auto& c : cases) {
    caretAt(c.caret);
    g_commands.clear();
    c.act();
    EXPECT_EQ(TextOf(edit), c.text) << c.what;
    EXPECT_EQ(caret(), c.newCaret) << c.what;
    EXPECT_NEAR(value(), c.seconds, 1e-9) << c.what;
    EXPECT_TRUE(Contains(CodesOf(kSkinId), EN_CHANGE)) << c.what;
  }

  // Typing: other characters are refused; Enter puts a time code in the form.
  SetFocus(edit);
  // Selects the whole text, so the first accepted character replaces it.
  Send(edit, EM_SETSEL, 0, -1);
  // The cast keeps \xE9 at 233; a signed `char` would be widened to a huge WPARAM that stands for
  // no character.
  for (char c : std::string("1a2.\xE9x4")) Send(edit, WM_CHAR, static_cast<unsigned char>(c));
  EXPECT_EQ(TextOf(edit), "12.4");
  EXPECT_NEAR(value(), 0, 1e-9) << "not taken before it is committed";
  Send(edit, WM_KEYDOWN, VK_RETURN);
  // 12.4 seconds are 12 seconds and 0.4 * 25 = 10 frames.
  EXPECT_EQ(TextOf(edit), "0:00:12:10");
  EXPECT_NEAR(value(), 12.4, 1e-9);
  // A text that does not read gives the last good one back when the edit is left.
  Send(edit, EM_SETSEL, 0, -1);
  for (char c : std::string("9:99")) Send(edit, WM_CHAR, static_cast<WPARAM>(c));
  SetFocus(parent_);
  EXPECT_EQ(TextOf(edit), "0:00:12:10");

  // Read-only: typing does nothing, steps still change it and tell the parent.
  Send(edit, EM_SETREADONLY, TRUE);
  SetFocus(edit);
  caretAt(10);
  Send(edit, WM_CHAR, '5');
  EXPECT_EQ(TextOf(edit), "0:00:12:10");
  g_commands.clear();
  // One frame up from 12.40 gives 12.44 seconds, the value the change of rate below must keep.
  Send(edit, WM_KEYDOWN, VK_UP);
  EXPECT_EQ(TextOf(edit), "0:00:12:11");
  EXPECT_TRUE(Contains(CodesOf(kSkinId), EN_CHANGE));

  // Another rate and form shows the same value again.
  ASSERT_TRUE(kit::SetSkinTimeCodeFormat(edit, 30000.0 / 1001, 1));
  const std::string dropFrame = TextOf(edit);
  EXPECT_NE(dropFrame.find(';'), std::string::npos) << dropFrame;
  double reread = 0;
  ASSERT_TRUE(kit::TimeCodeSeconds(dropFrame.c_str(), 30000.0 / 1001, 1, &reread));
  // 12.44 seconds need not fall on a whole frame at this rate, so the text may be off by up to one
  // frame, 1001/30000 or about 0.033 seconds.
  EXPECT_NEAR(reread, 12.44, 1001.0 / 30000) << dropFrame;

  // A parent that removes the edit when it hears of a step, or of the commit on leaving.
  g_destroyOnChange = true;
  // The edit is destroyed within its own key handling, at the EN_CHANGE of the step; the call must
  // still come back normally.
  Send(edit, WM_KEYDOWN, VK_UP);
  EXPECT_FALSE(IsWindow(edit));
  HWND typed = Skin(kit::SkinKind::TimeCodeEdit, {10, 40, 150, 60}, WS_VISIBLE | WS_TABSTOP, kSkinId + 1);
  ASSERT_NE(typed, nullptr);
  // Off while typing, because the typed character sends EN_CHANGE itself and would remove the edit
  // too early. It goes on again just before the focus leaves, so that the commit is what sets it
  // off.
  g_destroyOnChange = false;
  SetFocus(typed);
  Send(typed, WM_CHAR, '7');
  g_destroyOnChange = true;
  SetFocus(parent_);
  EXPECT_FALSE(IsWindow(typed));
}

TEST_F(SkinFieldsTest, StatesAreDrawnFromTheirCells) {
  HWND list = Skin(kit::SkinKind::DropDownList, {10, 10, 150, 120}, WS_VISIBLE | WS_TABSTOP, 11);
  HWND edit = Skin(kit::SkinKind::Edit, {10, 60, 150, 82}, WS_VISIBLE | WS_TABSTOP, 12);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(edit, nullptr);
  SendText(list, CB_ADDSTRING, 0, "DVD");
  Send(list, CB_SETCURSEL, 0);
  RECT listRect, editRect;
  // For a combo box this is the closed height; the bottom passed at creation also covers the
  // dropped list. The canvases take the window size, not the client size, because the frame lies
  // outside an edit's client area.
  GetWindowRect(list, &listRect);
  GetWindowRect(edit, &editRect);
  const int listW = listRect.right - listRect.left, listH = listRect.bottom - listRect.top;
  const int editW = editRect.right - editRect.left, editH = editRect.bottom - editRect.top;
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(list, &info));

  // The rows run in order on the same two controls, and each `enter` first undoes what the row
  // before set up. The cell columns are 0 normal, 1 dropped or focused, 2 hot and 3 disabled, the
  // same for frame and arrow.
  const struct {
    const char* what;
    int frameColumn;
    int arrowColumn;
    std::function<void()> enter;
  } cases[] = {
      {"normal", 0, 0, [] {}},
      {"hot", 2, 2, [&] {
         // The real cursor need not be there, so the hot state is painted without pumping messages
         // in between, which could end it.
         Send(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
         Send(edit, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
       }},
      {"dropped and focused", 1, 1, [&] {
         Send(list, WM_MOUSELEAVE);
         Send(edit, WM_MOUSELEAVE);
         SetFocus(edit);
         // The focus is on the edit while the list is open: one row checks the focused edit and
         // the dropped list, which both use column 1.
         Send(list, CB_SHOWDROPDOWN, TRUE);
       }},
      {"disabled", 3, 3, [&] {
         Send(list, CB_SHOWDROPDOWN, FALSE);
         SetFocus(parent_);
         EnableWindow(list, FALSE);
         EnableWindow(edit, FALSE);
       }},
  };
  for (const auto& c : cases) {
    c.enter();
    testsupport::DibCanvas listCanvas(listW, listH), editCanvas(editW, editH);
    ASSERT_TRUE(kit::PaintSkinControl(list, listCanvas.Dc()));
    ASSERT_TRUE(kit::PaintSkinControl(edit, editCanvas.Dc()));
    // The left edge's two lines come from the frame cell (the middle of a side).
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(listCanvas.Pixel(x, listH / 2), CellPixel(3003, c.frameColumn, x, 8)) << c.what;
      EXPECT_EQ(editCanvas.Pixel(x, editH / 2), CellPixel(3003, c.frameColumn, x, 8)) << c.what;
    }
    // The arrow button's corner pixel comes from the arrow cell.
    EXPECT_EQ(listCanvas.Pixel(info.rcButton.left + 1, 3), CellPixel(3002, c.arrowColumn, 1, 1)) << c.what;
  }

  // Colours: the line around the field, its ground and its text.
  EnableWindow(list, TRUE);
  EnableWindow(edit, TRUE);
  // The order is text, line, ground: below, column 0 must have the second colour, column 2 the
  // third, and the first must turn up in the letters.
  ASSERT_TRUE(kit::SetSkinFieldColours(list, RGB(200, 0, 0), RGB(0, 0, 128), RGB(255, 255, 255)));
  ASSERT_TRUE(kit::SetSkinFieldColours(edit, RGB(200, 0, 0), RGB(0, 0, 128), RGB(255, 255, 255)));
  SetWindowTextA(edit, "WWWW");
  testsupport::DibCanvas listCanvas(listW, listH), editCanvas(editW, editH);
  ASSERT_TRUE(kit::PaintSkinControl(list, listCanvas.Dc()));
  ASSERT_TRUE(kit::PaintSkinControl(edit, editCanvas.Dc()));
  for (const testsupport::DibCanvas* canvas : {&listCanvas, &editCanvas}) {
    EXPECT_EQ(canvas->Pixel(0, canvas->Height() / 2), RGB(0, 0, 128));
    EXPECT_EQ(canvas->Pixel(2, canvas->Height() / 2), RGB(255, 255, 255));
    // Counts pixels of exactly the text colour. One is enough, as smoothed letter edges are blends
    // and do not count.
    int inked = 0;
    for (int y = 0; y < canvas->Height(); ++y)
      for (int x = 0; x < canvas->Width(); ++x) inked += canvas->Pixel(x, y) == RGB(200, 0, 0);
    EXPECT_GT(inked, 0) << "text in the text colour";
  }
}

TEST_F(SkinFieldsTest, ScreenshotsAndObjectCounts) {
  // The order matters: below, an index under 2 means a control with a drop-down list, 2 the plain
  // edit and 3 the time-code edit.
  const kit::SkinKind kinds[] = {kit::SkinKind::DropDownList, kit::SkinKind::Combo, kit::SkinKind::Edit,
                                 kit::SkinKind::TimeCodeEdit};
  const char* states[] = {"normal", "hot", "focused", "disabled"};
  // A stock font is never deleted, so it adds nothing to the object counts at the end.
  auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  auto make = [&](int k, const RECT& r, int id) {
    HWND h = Skin(kinds[k], r, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, id);
    if (!h) return h;
    Send(h, WM_SETFONT, font, TRUE);
    if (k < 2) {
      for (const char* item : {"DVD (MPEG-2)", "VCD (MPEG-1)", "SVCD", "MPEG audio"}) SendText(h, CB_ADDSTRING, 0, item);
      Send(h, CB_SETCURSEL, 0);
    } else if (k == 3) {
      kit::SetSkinTimeCodeFormat(h, 25, 0);
      // At 25 frames a second 65.52 seconds read as one minute, five seconds and 0.52 * 25 = 13
      // frames.
      kit::SetSkinTimeCodeSeconds(h, 65.52);
    }
    return h;
  };

  // Each kind in each state, painted as it is drawn in that state (the hot state lasts
  // only until the cursor's absence is noticed, so each is painted at once).
  constexpr int kCellW = 100, kCellH = 28;
  testsupport::DibCanvas sheet(4 * kCellW + 10, 4 * kCellH + 10, RGB(59, 81, 101));
  for (int k = 0; k < 4; ++k) {
    for (int s = 0; s < 4; ++s) {
      const int x = 10 + s * kCellW, y = 10 + k * kCellH;
      // Lists are given a height of 100 to leave room for the dropped part, edits just 22. The ids
      // run from 100 to 115, and all sixteen controls stay on the parent for the screenshot below.
      HWND h = make(k, {x, y, x + kCellW - 10, y + (k < 2 ? 100 : 22)}, 100 + k * 4 + s);
      ASSERT_NE(h, nullptr);
      // The combo and the edit show the name of their state; the list and the time-code edit keep
      // the content `make` gave them.
      if (k == 1 || k == 2) SetWindowTextA(h, states[s]);
      if (s == 1) Send(h, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
      if (s == 2) {
        SetFocus(h);
        if (k < 2) Send(h, CB_SHOWDROPDOWN, TRUE);
      }
      if (s == 3) EnableWindow(h, FALSE);
      POINT old;
      // The control paints from its own 0,0, so the origin is moved to its place on the sheet and
      // put back afterwards.
      SetViewportOrgEx(sheet.Dc(), x, y, &old);
      EXPECT_TRUE(kit::PaintSkinControl(h, sheet.Dc()));
      SetViewportOrgEx(sheet.Dc(), old.x, old.y, nullptr);
      if (s == 2 && k < 2) Send(h, CB_SHOWDROPDOWN, FALSE);
      // The focus returns to the parent so that the next control starts without it.
      SetFocus(parent_);
      Pump();
    }
  }
  EXPECT_TRUE(sheet.Save("kit-fields-states"));

  // On the screen, with a list dropped.
  HWND dropped = GetDlgItem(parent_, 100);
  ASSERT_NE(dropped, nullptr);
  SetFocus(dropped);
  Send(dropped, CB_SHOWDROPDOWN, TRUE);
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(dropped, &info));
  RedrawWindow(parent_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
  // A combo's dropped list is not a child of the parent window, so redrawing the parent's children
  // does not reach it. It is redrawn here and handed to the screenshot on its own.
  RedrawWindow(info.hwndList, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  Pump();
  EXPECT_TRUE(testsupport::SaveWindowScreenshot(parent_, "kit-fields-dropped", info.hwndList));
  Send(dropped, CB_SHOWDROPDOWN, FALSE);

  // Takes one control of each kind through colours, hover, drop, step and commit, then destroys
  // them all. It answers false as soon as one cannot be made.
  auto cycle = [&] {
    HWND made[4];
    for (int k = 0; k < 4; ++k) {
      made[k] = make(k, {10, 150, 150, k < 2 ? 240 : 172}, 200 + k);
      if (!made[k]) return false;
      kit::SetSkinFieldColours(made[k], RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255));
      Send(made[k], WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    }
    Send(made[0], CB_SHOWDROPDOWN, TRUE);
    Send(made[0], CB_SHOWDROPDOWN, FALSE);
    SetFocus(made[3]);
    Send(made[3], WM_KEYDOWN, VK_UP);
    SetFocus(parent_);
    UpdateWindow(parent_);
    for (HWND h : made) DestroyWindow(h);
    Pump();
    return true;
  };
  // A first round outside the count lets anything that is made once and kept be there already, so
  // only growth from round to round shows.
  ASSERT_TRUE(cycle());
  const DWORD started = GetTickCount();
  const testsupport::GuiObjectCounts before = testsupport::CountGuiObjects();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(cycle());
  const testsupport::GuiObjectCounts after = testsupport::CountGuiObjects();
  // The counts must be equal, not close: one object left behind per round would show as 100.
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
  // The time is printed for information and not checked, so a slow machine cannot fail the test.
  std::printf("100 cycles: %lu ms\n", static_cast<unsigned long>(GetTickCount() - started));
}

}  // namespace
