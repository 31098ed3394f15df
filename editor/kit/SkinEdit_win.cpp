// Skin edits: the system "Edit" keeps the text, caret and selection, answers EM_* and
// sends EN_*; we take a 3-pixel frame out of its window (image 3003 and a pixel of the
// field's ground) and answer its colour requests. The time-code edit is such an edit
// holding a time code (TimeCodeModel): only time-code characters are typed, Up/Down,
// Page Up/Down and the wheel step the field under the caret (a read-only one too: then
// only steps change it), and leaving it (or Enter) puts a typed time code in its form or
// the last good one back.
#include <windows.h>

#include <string>

#include "editor/kit/SkinField_win.h"
#include "editor/kit/TimeCodeModel.h"

namespace rskit {
namespace {

constexpr int kInset = 3;

class SkinEdit : public SkinField {
public:
  explicit SkinEdit(HMODULE module) : SkinField(module) {}

  // The whole window as it is on screen: the frame, then the edit's own client painting.
  void Paint(HDC dc) override {
    RECT window, client;
    if (!WindowRects(&window, &client)) return;
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    DrawFieldFrame(dc, window, State());
    RestoreDC(dc, saved);
    const int again = SaveDC(dc);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    POINT origin;
    OffsetViewportOrgEx(dc, client.left, client.top, &origin);
    CallDefault(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    RestoreDC(dc, again);
  }

protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_NCCALCSIZE: {
        result = CallDefault(message, wParam, lParam);
        RECT* rect = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        InflateRect(rect, -kInset, -kInset);
        if (rect->right < rect->left) rect->right = rect->left;
        if (rect->bottom < rect->top) rect->bottom = rect->top;
        return true;
      }
      case WM_NCPAINT:
        result = CallDefault(message, wParam, lParam);
        PaintFrame();
        return true;
      // The edit paints its own client area.
      case WM_PAINT:
      case WM_PRINTCLIENT:
      case WM_ERASEBKGND:
        result = CallDefault(message, wParam, lParam);
        return true;
      case WM_MOUSEMOVE:
      case WM_MOUSELEAVE:
        if (TrackHot(message)) PaintFrame();
        result = CallDefault(message, wParam, lParam);
        return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
      case WM_ENABLE:
      case WM_STYLECHANGED:
        result = CallDefault(message, wParam, lParam);
        if (Hwnd()) {
          PaintFrame();
          InvalidateRect(Hwnd(), nullptr, TRUE);
        }
        return true;
      default:
        return false;
    }
  }

  int State() const {
    if (!Enabled()) return kDisabled;
    if (GetFocus() == Hwnd()) return kFocused;
    return Hot() ? kHot : kNormal;
  }

private:
  // The window and its client area in window coordinates.
  bool WindowRects(RECT* window, RECT* client) const {
    RECT screen;
    if (!GetWindowRect(Hwnd(), &screen) || !GetClientRect(Hwnd(), client)) return false;
    MapWindowPoints(Hwnd(), nullptr, reinterpret_cast<POINT*>(client), 2);
    OffsetRect(client, -screen.left, -screen.top);
    *window = {0, 0, screen.right - screen.left, screen.bottom - screen.top};
    return true;
  }

  void PaintFrame() {
    RECT window, client;
    if (!Hwnd() || !WindowRects(&window, &client)) return;
    HDC dc = GetWindowDC(Hwnd());
    if (!dc) return;
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    DrawFieldFrame(dc, window, State());
    ReleaseDC(Hwnd(), dc);
  }
};

class SkinTimeCodeEdit final : public SkinEdit {
public:
  explicit SkinTimeCodeEdit(HMODULE module) : SkinEdit(module) {}

  TimeCodeModel& Model() { return model_; }

  // Shows the value in the form (the parent hears EN_CHANGE when the text changes).
  void ShowValue() {
    char text[64];
    if (model_.Text(text, sizeof text)) SetWindowTextA(Hwnd(), text);
  }

protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_CHAR:
        // Control characters (below 32, and 127 of Ctrl+Backspace) keep their meaning.
        if (wParam >= 32 && wParam != 127 &&
            (wParam > 255 || !TimeCodeModel::AcceptsChar(static_cast<char>(wParam)))) {
          MessageBeep(MB_OK);
          result = 0;
          return true;
        }
        return SkinEdit::OnMessage(message, wParam, lParam, result);
      case WM_KEYDOWN: {
        const int delta = wParam == VK_UP ? 1 : wParam == VK_DOWN ? -1 : wParam == VK_PRIOR ? 10
                          : wParam == VK_NEXT ? -10 : 0;
        if (delta) {
          Step(delta);
          result = 0;
          return true;
        }
        if (wParam == VK_RETURN) Commit();
        return SkinEdit::OnMessage(message, wParam, lParam, result);
      }
      case WM_MOUSEWHEEL: {
        wheel_ += GET_WHEEL_DELTA_WPARAM(wParam);
        const int steps = wheel_ / WHEEL_DELTA;
        wheel_ -= steps * WHEEL_DELTA;
        if (steps) Step(steps);
        result = 0;
        return true;
      }
      case WM_SETTEXT:
        // What the program shows becomes the value when it reads as a time code.
        result = CallDefault(message, wParam, lParam);
        if (lParam) model_.Commit(reinterpret_cast<const char*>(lParam));
        return true;
      case WM_KILLFOCUS:
        Commit();
        if (!Hwnd()) return true;
        return SkinEdit::OnMessage(message, wParam, lParam, result);
      default:
        return SkinEdit::OnMessage(message, wParam, lParam, result);
    }
  }

private:
  std::string Text() const {
    const int length = GetWindowTextLengthA(Hwnd());
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(Hwnd(), &text[0], length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
  }

  // Replaces the text as typing would, so that the parent hears EN_UPDATE and EN_CHANGE
  // as from the user, and puts the caret at `caret`.
  void Replace(const char* text, size_t caret) {
    SendMessageA(Hwnd(), EM_SETSEL, 0, -1);
    SendMessageA(Hwnd(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    if (Hwnd()) SendMessageA(Hwnd(), EM_SETSEL, caret, caret);
  }

  void Step(int delta) {
    const std::string text = Text();
    DWORD start = 0, end = 0;
    SendMessageA(Hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    char stepped[64];
    size_t caret = 0;
    if (!model_.Step(text.c_str(), end, delta, stepped, sizeof stepped, &caret)) return;
    if (text != stepped)
      Replace(stepped, caret);
    else
      SendMessageA(Hwnd(), EM_SETSEL, caret, caret);
  }

  void Commit() {
    const std::string text = Text();
    if (!model_.Commit(text.c_str())) MessageBeep(MB_OK);
    char shown[64];
    if (model_.Text(shown, sizeof shown) && text != shown) Replace(shown, std::string(shown).size());
  }

  TimeCodeModel model_;
  int wheel_ = 0;
};

}  // namespace

SkinField* NewEdit(HWND, HMODULE module, kit::SkinKind kind) {
  if (kind == kit::SkinKind::TimeCodeEdit) return new SkinTimeCodeEdit(module);
  return new SkinEdit(module);
}

}  // namespace rskit

namespace kit {
namespace {
rskit::SkinTimeCodeEdit* TimeCodeEditOf(HWND hwnd) {
  return dynamic_cast<rskit::SkinTimeCodeEdit*>(rskit::SkinControl::From(hwnd));
}
}  // namespace

bool SetSkinTimeCodeFormat(HWND edit, double rate, int rateOption) {
  rskit::SkinTimeCodeEdit* control = TimeCodeEditOf(edit);
  if (!control || !control->Model().SetFormat(rate, rateOption)) return false;
  control->ShowValue();
  return true;
}

bool SetSkinTimeCodeSeconds(HWND edit, double seconds) {
  rskit::SkinTimeCodeEdit* control = TimeCodeEditOf(edit);
  if (!control || !control->Model().SetSeconds(seconds)) return false;
  control->ShowValue();
  return true;
}

bool GetSkinTimeCodeSeconds(HWND edit, double* seconds) {
  rskit::SkinTimeCodeEdit* control = TimeCodeEditOf(edit);
  if (!control || !seconds) return false;
  *seconds = control->Model().Seconds();
  return true;
}

}  // namespace kit
