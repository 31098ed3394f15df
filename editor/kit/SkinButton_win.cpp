// Skin buttons: the system "Button" class keeps its state, answers BM_* and sends
// BN_CLICKED; we draw it. Image buttons from a four-state image drawn framed with the text
// on top in the state's colour; check boxes and radio buttons as a state cell of images
// 102 / 3001 with the text beside it.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "editor/kit/SkinControl_win.h"

namespace rskit {
namespace {

constexpr int kPushImage = 127;
constexpr int kCheckImage = 102;
constexpr int kRadioImage = 3001;
constexpr int kPushBorder = 6;
constexpr int kBoxGap = 4;

// State columns of every button image.
enum Column : int { kNormal = 0, kPressed = 1, kHot = 2, kDisabled = 3 };

// The window holds the pushed, checked and enabled state, and Paint asks for it afresh each time.
// The hot state, image and colours live here.
class SkinButton final : public SkinControl {
public:
  SkinButton(HMODULE module, kit::SkinKind kind) : kind_(kind), module_(module) {
    image_.Reset(LoadImage(kind == kit::SkinKind::Check   ? kCheckImage
                           : kind == kit::SkinKind::Radio ? kRadioImage
                                                          : kPushImage,
                           module));
  }

  bool SetButtonImage(int imageId, HMODULE module) override {
    if (kind_ != kit::SkinKind::ImageButton) return false;
    kit::Image* image = LoadImage(imageId, module ? module : module_);
    // The new image is loaded before the old one is let go, so a failed load leaves the button as
    // it was.
    if (!image) return false;
    image_.Reset(image);
    Repaint();
    return true;
  }

  bool SetColours(COLORREF normal, COLORREF hot, COLORREF disabled) override {
    // Indexed by Column, so colours_[column] fits the image column being drawn; pressed shares the
    // normal colour.
    colours_[kNormal] = colours_[kPressed] = normal;
    colours_[kHot] = hot;
    colours_[kDisabled] = disabled;
    Repaint();
    return true;
  }

  void Paint(HDC dc) override {
    RECT client;
    GetClientRect(Hwnd(), &client);
    const int column = Column();
    if (kind_ == kit::SkinKind::ImageButton)
      PaintPush(dc, client, column);
    else
      PaintBox(dc, client, column);
  }

protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_MOUSEMOVE:
        // TrackMouseEvent delivers one WM_MOUSELEAVE per request, so it is asked for again on the
        // first move after a leave. hot_ keeps the moves in between from repainting.
        if (!hot_) {
          hot_ = true;
          TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, Hwnd(), 0};
          TrackMouseEvent(&track);
          Repaint();
        }
        result = CallDefault(message, wParam, lParam);
        return true;
      case WM_MOUSELEAVE:
        hot_ = false;
        Repaint();
        result = CallDefault(message, wParam, lParam);
        return true;
      // State changes the class may draw at once in its own look: ours follows.
      case BM_SETCHECK:
      case BM_SETSTATE:
      case BM_SETSTYLE:
      case BM_CLICK:
      case WM_SETTEXT:
      case WM_ENABLE:
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_LBUTTONUP:
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_CAPTURECHANGED:
      case WM_UPDATEUISTATE:
        // The default runs first so the repaint shows the new state. BM_GETSTATE and BM_GETCHECK
        // stay off this list: painting sends them, and redrawing on them would start the painting
        // again.
        result = CallDefaultAndRedraw(message, wParam, lParam);
        return true;
      default:
        return false;
    }
  }

private:
  int Column() const {
    // The order ranks the states: disabled beats pressed, and pressed beats hot. A button held
    // down under the mouse is both pressed and hot and gets column 1.
    if (!IsWindowEnabled(Hwnd())) return kDisabled;
    const LRESULT state = SendMessageA(Hwnd(), BM_GETSTATE, 0, 0);
    if (state & BST_PUSHED) return kPressed;
    return hot_ ? kHot : kNormal;
  }

  std::string Text() const {
    const int length = GetWindowTextLengthA(Hwnd());
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(Hwnd(), &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
  }

  void DrawText(HDC dc, RECT rect, UINT format, COLORREF colour) const {
    const std::string text = Text();
    if (!text.empty()) PaintText(dc, text, rect, format, colour, Font());
  }

  void PaintPush(HDC dc, const RECT& client, int column) const {
    if (image_) {
      // Four equal columns: in an image 80 wide a cell is 20, and the hot column 2 spans x 40 to
      // 60.
      const int cell = image_->Width() / 4;
      const RECT source = {column * cell, 0, column * cell + cell, image_->Height()};
      image_->DrawFramed(dc, client, source, kPushBorder, kPushBorder, kPushBorder, kPushBorder);
    } else {
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    }
    RECT text = client;
    if (column == kPressed) OffsetRect(&text, 1, 1);
    DrawText(dc, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, colours_[column]);
  }

  // The page behind a check box or radio: what its parent colours statics with.
  void PaintBox(HDC dc, const RECT& client, int column) const {
    HWND parent = GetParent(Hwnd());
    // The parent picks the brush and may also set up dc, as for a static control. The brush stays
    // the parent's, so it is not deleted here. With no parent or no brush the page colour is used.
    auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORSTATIC,
                                                               reinterpret_cast<WPARAM>(dc),
                                                               reinterpret_cast<LPARAM>(Hwnd())))
                        : nullptr;
    if (brush) {
      FillRect(dc, &client, brush);
    } else {
      FillWithPage(dc, client);
    }
    int box = 0;
    if (image_) {
      const int cell = image_->Width() / 4;
      const int rows = kind_ == kit::SkinKind::Check ? 3 : 2;
      const int height = image_->Height() / rows;
      const LRESULT check = SendMessageA(Hwnd(), BM_GETCHECK, 0, 0);
      // Rows are unchecked, checked and, for check boxes, indeterminate. With an image 54 high a
      // check box row is 18, so indeterminate starts at y 36. A radio button has two rows, so
      // anything but checked takes row 0.
      const int row = check == BST_CHECKED ? 1 : (check == BST_INDETERMINATE && rows == 3 ? 2 : 0);
      const RECT source = {column * cell, row * height, column * cell + cell, row * height + height};
      image_->DrawPart(dc, 0, (client.bottom - height) / 2, source);
      box = cell;
    }
    RECT text = client;
    // Without an image box is 0, so the text starts at kBoxGap.
    text.left = box + kBoxGap;
    DrawText(dc, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, colours_[column]);
  }

  const kit::SkinKind kind_;
  // Where SetButtonImage looks when it is given no module.
  HMODULE module_;
  OwnedImage image_;
  bool hot_ = false;
  COLORREF colours_[4] = {RGB(226, 232, 238), RGB(226, 232, 238), RGB(255, 255, 255), RGB(120, 134, 148)};
};

// Keeps no range or position of its own: Paint reads them back from the progress class, and
// OnMessage asks for a repaint after a message that can change them.
class SkinProgress final : public SkinControl {
public:
  explicit SkinProgress(HMODULE module) { image_.Reset(LoadImage(3004, module)); }

  void Paint(HDC dc) override {
    RECT client;
    GetClientRect(Hwnd(), &client);
    const int low = static_cast<int>(SendMessageA(Hwnd(), PBM_GETRANGE, TRUE, 0));
    const int high = static_cast<int>(SendMessageA(Hwnd(), PBM_GETRANGE, FALSE, 0));
    const int pos = static_cast<int>(SendMessageA(Hwnd(), PBM_GETPOS, 0, 0));
    // Taken in 64 bits, as the distance between two int limits can exceed an int.
    const long long span = static_cast<long long>(high) - low;
    int filled = 0;
    if (span > 0) {
      // Keeps pos within the range before scaling: with range 0 to 200, pos 50 and a client 300
      // wide, filled is 300 * 50 / 200 = 75. An empty or reversed range stays at 0.
      const long long at = pos < low ? 0 : (pos > high ? span : static_cast<long long>(pos) - low);
      filled = static_cast<int>(client.right * at / span);
    }
    if (image_) {
      // The upper half is the empty trough, the lower half the fill drawn over it.
      const int row = image_->Height() / 2;
      const RECT trough = {0, 0, image_->Width(), row};
      const RECT fill = {0, row, image_->Width(), 2 * row};
      image_->DrawFramed(dc, client, trough, 2, 2, 2, 2);
      if (filled > 0) {
        const RECT part = {0, 0, filled, client.bottom};
        image_->DrawFramed(dc, part, fill, 2, 2, 2, 2);
      }
    } else {
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    }
    char text[128];
    if (GetWindowTextA(Hwnd(), text, sizeof text) > 0) {
      PaintText(dc, text, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, RGB(240, 244, 248),
                static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    }
  }

protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // The setters only: the getters are what Paint itself asks.
    switch (message) {
      case WM_SETTEXT: case WM_ENABLE: case PBM_SETRANGE: case PBM_SETPOS: case PBM_DELTAPOS:
      case PBM_SETSTEP: case PBM_STEPIT: case PBM_SETRANGE32: case PBM_SETBARCOLOR: case PBM_SETBKCOLOR:
        break;
      default:
        return false;
    }
    result = CallDefault(message, wParam, lParam);
    Repaint();
    return true;
  }

private:
  OwnedImage image_;
};

}  // namespace

// The window is attached later, in CreateSkinControl, so the constructors must not use Hwnd().
SkinControl* NewButton(HWND, HMODULE module, kit::SkinKind kind) { return new SkinButton(module, kind); }
SkinControl* NewProgress(HWND, HMODULE module) { return new SkinProgress(module); }

}  // namespace rskit
