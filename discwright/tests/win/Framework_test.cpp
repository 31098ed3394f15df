// DiscWright's window framework: a window of our class routes messages to its handlers,
// an in-memory dialog runs modally and modelessly, a subclass sees messages first.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "discwright/framework/Dialog.h"
#include "discwright/framework/DialogTemplate.h"
#include "discwright/framework/Subclass.h"
#include "discwright/framework/Window.h"

namespace {

// Checks the window framework against real Win32 windows. RecordingWindow turns its handler calls
// into strings in a shared list, so a test can send messages one after another and compare the
// whole sequence at the end. NameDialog does the same job for dialogs built by NameTemplate: its
// text goes into the edit on initialisation and comes back out when OK is handled. UpperCaseEdit
// alters a message and passes it on to the control it is attached to.
constexpr char kClass[] = "DwFrameworkTestWindow";
// Both numbers lie in the WM_APP range, which Windows leaves to applications, so no system message
// can be taken for them.
constexpr UINT kAskMessage = WM_APP + 1;
constexpr UINT kThrowMessage = WM_APP + 2;

class RecordingWindow : public dw::Window {
public:
  std::vector<std::string> events;
  // Set by the final handler instead of being pushed to events, so the expected list ends with
  // "destroy" and this flag is checked apart.
  bool finalDestroyed = false;

protected:
  bool OnCreate(const CREATESTRUCTA& create) override {
    events.push_back(std::string("create ") + create.lpszName);
    return true;
  }
  bool OnCommand(int id, int code, HWND control) override {
    events.push_back("command " + std::to_string(id) + " " + std::to_string(code));
    return true;
  }
  // 77 is a number the test looks for as the return value of Send, which shows that what a handler
  // puts in result travels back to the sender.
  bool OnNotify(int id, NMHDR* header, LRESULT& result) override {
    events.push_back("notify " + std::to_string(id) + " " + std::to_string(header->code));
    result = 77;
    return true;
  }
  bool OnTimer(UINT_PTR id) override {
    events.push_back("timer " + std::to_string(id));
    return true;
  }
  // Answers the ask message with twice its wParam, so 21 comes back as 42. Returning false for the
  // rest leaves them unclaimed, and the typed handlers above still get theirs.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == kAskMessage) {
      result = static_cast<LRESULT>(wParam * 2);
      return true;
    }
    if (message == kThrowMessage) throw std::runtime_error("handler failed");
    return false;
  }
  void OnDestroy() override { events.push_back("destroy"); }
  void OnFinalDestroy() override { finalDestroyed = true; }
};

TEST(FrameworkWindowTest, MessagesReachTheirTypedHandlers) {
  ASSERT_TRUE(dw::RegisterWindowClass(kClass));
  ASSERT_TRUE(dw::RegisterWindowClass(kClass));  // registering again is harmless
  RecordingWindow window;
  const RECT rect = {0, 0, 200, 100};
  // WS_POPUP without WS_VISIBLE keeps the window off the screen. The title is what OnCreate
  // records, giving "create first" as the first event.
  ASSERT_TRUE(window.Create(kClass, "first", WS_POPUP, 0, rect, nullptr));
  EXPECT_EQ(dw::Window::FromHandle(window.Hwnd()), &window);

  window.Send(WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
  NMHDR header = {window.Hwnd(), 1002, static_cast<UINT>(NM_CLICK)};
  EXPECT_EQ(window.Send(WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&header)), 77);
  window.Send(WM_TIMER, 1106, 0);
  EXPECT_EQ(window.Send(kAskMessage, 21), 42);
  // A throwing handler is stopped at the window procedure.
  EXPECT_EQ(window.Send(kThrowMessage), 0);

  // The handle is copied before Destroy because Hwnd() is null afterwards, and IsWindow needs the
  // old value.
  HWND hwnd = window.Hwnd();
  window.Destroy();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(window.Hwnd(), nullptr);
  EXPECT_TRUE(window.finalDestroyed);
  // BN_CLICKED is 0, hence "command 1001 0". NM_CLICK is an unsigned constant, so to_string gives
  // the same digits here as for header->code in OnNotify. The ask and throw messages leave no
  // entry, since OnMessage records nothing.
  const std::vector<std::string> expected = {"create first", "command 1001 0",
                                             "notify 1002 " + std::to_string(NM_CLICK),
                                             "timer 1106", "destroy"};
  EXPECT_EQ(window.events, expected);
}

TEST(FrameworkWindowTest, AWindowGoesWithItsObjectWithoutFurtherHandlers) {
  ASSERT_TRUE(dw::RegisterWindowClass(kClass));
  // Declared outside the block so the handle can still be tested once the object is gone. Destroy
  // is not called here; leaving the block has to end the window.
  HWND hwnd = nullptr;
  {
    RecordingWindow window;
    const RECT rect = {0, 0, 50, 50};
    ASSERT_TRUE(window.Create(kClass, "scoped", WS_POPUP, 0, rect, nullptr));
    hwnd = window.Hwnd();
  }
  EXPECT_FALSE(IsWindow(hwnd));
}

// A dialog from an in-memory template: an edit and two buttons.
class NameDialog : public dw::Dialog {
public:
  std::string name = "first";
  bool endAtOnce = false;

protected:
  bool OnInitDialog() override {
    SetDlgItemTextA(Hwnd(), 101, name.c_str());
    // Posted, not sent: the command waits in the queue until the dialog's message loop runs, so
    // EndModal is reached after initialisation has finished and not from inside it.
    if (endAtOnce) PostMessageA(Hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  }
  // Reads at most 63 characters and the terminator from the edit, so "first" becomes "first
  // (confirmed)". Other ids, IDCANCEL among them, return false and are left to the base class.
  bool OnCommand(int id, int code, HWND) override {
    if (id == IDOK) {
      char text[64];
      GetDlgItemTextA(Hwnd(), 101, text, sizeof text);
      name = std::string(text) + " (confirmed)";
      EndModal(IDOK);
      return true;
    }
    return false;
  }
};

dw::DialogTemplate NameTemplate() {
  dw::DialogTemplate dialogTemplate("Name", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 160, 60);
  dialogTemplate.AddItem(dw::DialogTemplate::Edit, "", 101, WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                         5, 5, 150, 12);
  dialogTemplate.AddItem(dw::DialogTemplate::Button, "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, 5,
                         25, 50, 14);
  // This item names its window class with a string, while the two above use constants of
  // DialogTemplate.
  dialogTemplate.AddItem("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON, 60, 25, 50, 14);
  return dialogTemplate;
}

TEST(FrameworkDialogTest, AnInMemoryTemplateRunsModally) {
  const dw::DialogTemplate dialogTemplate = NameTemplate();
  EXPECT_EQ(dialogTemplate.ItemCount(), 3);
  NameDialog dialog;
  // Has to be set before DoModal, which does not return until the dialog ends; with nobody there
  // to press OK, the test would hang.
  dialog.endAtOnce = true;
  EXPECT_EQ(dialog.DoModal(dialogTemplate, nullptr), IDOK);
  EXPECT_EQ(dialog.name, "first (confirmed)");
}

TEST(FrameworkDialogTest, AnInMemoryTemplateMakesAModelessDialogWithItsItems) {
  NameDialog dialog;
  // The template is a temporary that dies with this statement, so the checks below also need the
  // dialog to stand without it. The edit was defined with empty text; finding "first" in it shows
  // that OnInitDialog ran.
  ASSERT_TRUE(dialog.Create(NameTemplate(), nullptr));
  char text[64] = {};
  GetDlgItemTextA(dialog.Hwnd(), 101, text, sizeof text);
  EXPECT_STREQ(text, "first");
  GetDlgItemTextA(dialog.Hwnd(), IDCANCEL, text, sizeof text);
  EXPECT_STREQ(text, "Cancel");
  GetWindowTextA(dialog.Hwnd(), text, sizeof text);
  EXPECT_STREQ(text, "Name");
  HWND hwnd = dialog.Hwnd();
  dialog.Destroy();
  EXPECT_FALSE(IsWindow(hwnd));
}

class UpperCaseEdit : public dw::Subclass {
public:
  int seen = 0;

protected:
  // Only WM_SETTEXT is claimed and counted. The text is changed in a copy because the sender's
  // string is const.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message != WM_SETTEXT) return false;
    ++seen;
    std::string text = reinterpret_cast<const char*>(lParam);
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The copy has to live until CallDefault returns, as the edit control reads it during the
    // call. The control's own result is passed back to the sender.
    result = CallDefault(message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
    return true;
  }
};

TEST(FrameworkSubclassTest, ASubclassSeesMessagesFirstUntilDetached) {
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(edit, nullptr);
  char text[32];
  {
    UpperCaseEdit subclass;
    ASSERT_TRUE(subclass.Attach(edit));
    SetWindowTextA(edit, "abc");
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "ABC");
    EXPECT_EQ(subclass.seen, 1);
  }  // detached with the object
  SetWindowTextA(edit, "def");
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "def");

  UpperCaseEdit subclass;
  ASSERT_TRUE(subclass.Attach(edit));
  DestroyWindow(edit);  // detached with the window
  EXPECT_EQ(subclass.Hwnd(), nullptr);
}

}  // namespace
