// Skin drop-down lists and combos: the system "ComboBox" keeps its items, selection and
// dropped list, answers CB_* and sends CBN_*; we draw the field (frame, selection text or
// the ground around the edit field, and the arrow from image 3002) and colour its edit
// field and dropped list.
#include <windows.h>

#include <string>

#include "editor/kit/SkinField_win.h"

namespace rskit {
namespace {

constexpr int kArrowImage = 3002;
constexpr COLORREF kSelectionGround = RGB(66, 118, 168);
constexpr COLORREF kSelectionText = RGB(255, 255, 255);

class SkinCombo final : public SkinField {
public:
  explicit SkinCombo(HMODULE module) : SkinField(module) { arrow_.Reset(LoadImage(kArrowImage, module)); }

  bool SetButtonImage(int imageId, HMODULE module) override {
    kit::Image* image = LoadImage(imageId, module ? module : Module());
    if (!image) return false;
    arrow_.Reset(image);
    Repaint();
    return true;
  }

  void Paint(HDC dc) override {
    RECT client;
    GetClientRect(Hwnd(), &client);
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(Hwnd(), &info)) return;
    const bool dropped = SendMessageA(Hwnd(), CB_GETDROPPEDSTATE, 0, 0) != 0;
    HWND focus = GetFocus();
    const bool focused = focus && (focus == Hwnd() || focus == info.hwndItem);
    const int state = !Enabled() ? kDisabled : (dropped || focused) ? kFocused : Hot() ? kHot : kNormal;
    DrawFieldFrame(dc, client, state);

    if (arrow_ && arrow_->Width() >= 4 && info.rcButton.right > info.rcButton.left) {
      const int cell = arrow_->Width() / 4;
      const int column = !Enabled() ? 3 : dropped ? 1 : Hot() ? 2 : 0;
      const RECT source = {column * cell, 0, column * cell + cell, arrow_->Height()};
      RECT button = info.rcButton;
      button.top = client.top + 2;
      button.bottom = client.bottom - 2;
      button.right = client.right - 2;
      arrow_->DrawStretched(dc, button, &source);
    }
    if (info.hwndItem && info.hwndItem != Hwnd()) {
      // The edit field shows the text. On the screen it paints itself (WM_PAINT leaves
      // its place out); a print-out of the list takes it in.
      RECT edit;
      GetWindowRect(info.hwndItem, &edit);
      MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&edit), 2);
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, edit.left, edit.top, edit.right, edit.bottom);
      OffsetViewportOrgEx(dc, edit.left, edit.top, nullptr);
      SendMessageA(info.hwndItem, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
      RestoreDC(dc, saved);
      return;
    }

    // The selection of a drop-down list, highlighted while the list has the focus.
    RECT item = info.rcItem;
    std::string text = SelectionText();
    const bool highlight = focused && !dropped && Enabled();
    if (highlight) {
      HBRUSH brush = CreateSolidBrush(kSelectionGround);
      if (brush) {
        FillRect(dc, &item, brush);
        DeleteObject(brush);
      }
    }
    if (text.empty()) return;
    item.left += 2;
    PaintText(dc, text, item, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS,
                highlight ? kSelectionText : TextColour(), Font());
  }

protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Hwnd(), &paint);
        if (dc) {
          // The edit field paints itself.
          COMBOBOXINFO info = {};
          info.cbSize = sizeof info;
          if (GetComboBoxInfo(Hwnd(), &info) && info.hwndItem && info.hwndItem != Hwnd()) {
            RECT edit;
            GetWindowRect(info.hwndItem, &edit);
            MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&edit), 2);
            ExcludeClipRect(dc, edit.left, edit.top, edit.right, edit.bottom);
          }
          PaintBuffered(dc);
        }
        EndPaint(Hwnd(), &paint);
        result = 0;
        return true;
      }
      // The edit field and the dropped list ask the combo for their colours.
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORSTATIC:
        result = reinterpret_cast<LRESULT>(ColourRequest(reinterpret_cast<HDC>(wParam)));
        return true;
      case WM_MOUSEMOVE:
      case WM_MOUSELEAVE:
        if (TrackHot(message)) Repaint();
        result = CallDefault(message, wParam, lParam);
        return true;
      // Changes the class may draw at once in its own look: ours follows.
      case CB_SETCURSEL:
      case CB_SELECTSTRING:
      case CB_SHOWDROPDOWN:
      case CB_RESETCONTENT:
      case CB_DELETESTRING:
      case WM_SETTEXT:
      case WM_SETFONT:
      case WM_ENABLE:
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_LBUTTONUP:
      case WM_KEYDOWN:
      case WM_CHAR:
      case WM_MOUSEWHEEL:
      case WM_CAPTURECHANGED:
      case WM_COMMAND:
      case WM_SIZE:
      case WM_UPDATEUISTATE:
        result = CallDefaultAndRedraw(message, wParam, lParam);
        return true;
      default:
        return false;
    }
  }

private:
  std::string SelectionText() const {
    const LRESULT index = SendMessageA(Hwnd(), CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return std::string();
    const LRESULT length = SendMessageA(Hwnd(), CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR || length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const LRESULT got = SendMessageA(Hwnd(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got > 0 && got <= length ? static_cast<size_t>(got) : 0);
    return text;
  }

  OwnedImage arrow_;
};

}  // namespace

SkinField* NewCombo(HWND, HMODULE module) { return new SkinCombo(module); }

}  // namespace rskit
