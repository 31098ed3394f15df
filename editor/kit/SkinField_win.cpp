// Skin fields: colours, the frame from image 3003, hot tracking, the hook that answers
// an edit's colour requests at its parent, and the fields' part of CreateSkinControl and
// of the kit's exports.
#include "editor/kit/SkinField_win.h"

#include <commctrl.h>

#include <cstdint>

namespace rskit {
namespace {

constexpr int kFrameImage = 3003;
constexpr int kFrameBorder = 2;
// The kit's field look: dark text on a light ground (the inner colour of image 3003's
// normal column), and a greyed ground when disabled, light enough for the grey text the
// system's edit draws then.
constexpr COLORREF kText = RGB(20, 30, 40);
constexpr COLORREF kGround = RGB(236, 240, 244);
constexpr COLORREF kDisabledText = RGB(96, 108, 120);
constexpr COLORREF kDisabledGround = RGB(194, 202, 210);

// The parent hook: one subclass per parent, counted by a property so that it goes when
// its last field does (before the kit could be unloaded under it).
constexpr UINT_PTR kParentSubclassId = 0x5246;
constexpr char kParentCount[] = "RsKit.FieldParent";

SkinField* FieldOf(HWND hwnd) { return dynamic_cast<SkinField*>(SkinControl::From(hwnd)); }

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (SkinField* field = FieldOf(reinterpret_cast<HWND>(lParam)))
        return reinterpret_cast<LRESULT>(field->ColourRequest(reinterpret_cast<HDC>(wParam)));
      break;
    case WM_NCDESTROY:
      RemovePropA(hwnd, kParentCount);
      RemoveWindowSubclass(hwnd, &ParentProc, kParentSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

HBRUSH NewBrush(COLORREF colour) { return CreateSolidBrush(colour); }

}  // namespace

SkinField::SkinField(HMODULE module) : module_(module), text_(kText), back_(kGround) {
  frame_.Reset(LoadImage(kFrameImage, module));
}

SkinField::~SkinField() {
  UnhookParent();
  if (brush_) DeleteObject(brush_);
  if (disabledBrush_) DeleteObject(disabledBrush_);
}

bool SkinField::SetFieldColours(COLORREF text, COLORREF frame, COLORREF background) {
  if (text != CLR_INVALID) text_ = text;
  if (frame != CLR_INVALID) line_ = frame;
  if (background != CLR_INVALID && background != back_) {
    back_ = background;
    if (brush_) DeleteObject(brush_);
    brush_ = nullptr;
  }
  if (Hwnd()) RedrawWindow(Hwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return true;
}

COLORREF SkinField::TextColour() const { return Enabled() ? text_ : kDisabledText; }
COLORREF SkinField::BackColour() const { return Enabled() ? back_ : kDisabledGround; }

HBRUSH SkinField::BackBrush() const {
  // Made on first use: a field whose colours are never asked for holds no brush.
  auto* self = const_cast<SkinField*>(this);
  if (Enabled()) {
    if (!self->brush_) self->brush_ = NewBrush(back_);
    return brush_;
  }
  if (!self->disabledBrush_) self->disabledBrush_ = NewBrush(kDisabledGround);
  return disabledBrush_;
}

HBRUSH SkinField::ColourRequest(HDC dc) const {
  SetTextColor(dc, TextColour());
  SetBkColor(dc, BackColour());
  return BackBrush();
}

void SkinField::DrawFieldFrame(HDC dc, const RECT& rect, int state) const {
  HBRUSH ground = BackBrush();
  if (ground) FillRect(dc, &rect, ground);
  if (frame_ && frame_->Width() >= 4) {
    const int cell = frame_->Width() / 4;
    const RECT source = {state * cell, 0, state * cell + cell, frame_->Height()};
    // The image's ring only: its middle is the field's own ground.
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, rect.left + kFrameBorder, rect.top + kFrameBorder, rect.right - kFrameBorder,
                    rect.bottom - kFrameBorder);
    frame_->DrawFramed(dc, rect, source, kFrameBorder, kFrameBorder, kFrameBorder, kFrameBorder);
    RestoreDC(dc, saved);
  }
  if (line_ != CLR_INVALID && state != kDisabled) {
    HBRUSH line = CreateSolidBrush(line_);
    if (line) {
      FrameRect(dc, &rect, line);
      DeleteObject(line);
    }
  }
}

bool SkinField::TrackHot(UINT message) {
  if (message == WM_MOUSEMOVE && !hot_) {
    hot_ = true;
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, Hwnd(), 0};
    TrackMouseEvent(&track);
    return true;
  }
  if (message == WM_MOUSELEAVE && hot_) {
    hot_ = false;
    return true;
  }
  return false;
}

void SkinField::HookParentColours() {
  HWND parent = GetParent(Hwnd());
  if (!parent || hookedParent_) return;
  if (!SetWindowSubclass(parent, &ParentProc, kParentSubclassId, 0)) return;
  const auto count = reinterpret_cast<intptr_t>(GetPropA(parent, kParentCount));
  SetPropA(parent, kParentCount, reinterpret_cast<HANDLE>(count + 1));
  hookedParent_ = parent;
}

void SkinField::UnhookParent() {
  HWND parent = hookedParent_;
  hookedParent_ = nullptr;
  if (!parent || !IsWindow(parent)) return;
  const auto count = reinterpret_cast<intptr_t>(GetPropA(parent, kParentCount));
  if (count > 1) {
    SetPropA(parent, kParentCount, reinterpret_cast<HANDLE>(count - 1));
    return;
  }
  RemovePropA(parent, kParentCount);
  RemoveWindowSubclass(parent, &ParentProc, kParentSubclassId);
}

bool IsFieldKind(kit::SkinKind kind) {
  switch (kind) {
    case kit::SkinKind::DropDownList:
    case kit::SkinKind::Combo:
    case kit::SkinKind::Edit:
    case kit::SkinKind::TimeCodeEdit:
      return true;
    default:
      return false;
  }
}

HWND CreateFieldControl(kit::SkinKind kind, DWORD style, const RECT& rect, HWND parent, int id, HMODULE module) {
  const bool list = kind == kit::SkinKind::DropDownList || kind == kit::SkinKind::Combo;
  if (list) {
    // The kind decides the combo's type; the kit draws the field, so no owner-drawing.
    const DWORD kept = 0xFFFF0000u | CBS_AUTOHSCROLL | CBS_OEMCONVERT | CBS_SORT | CBS_HASSTRINGS |
                       CBS_NOINTEGRALHEIGHT | CBS_DISABLENOSCROLL | CBS_UPPERCASE | CBS_LOWERCASE;
    style = (style & kept) | (kind == kit::SkinKind::DropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
  } else {
    style &= ~static_cast<DWORD>(WS_BORDER);  // the kit draws the frame
  }
  HWND hwnd = CreateWindowExA(0, list ? "ComboBox" : "Edit", "", style | WS_CHILD, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                              nullptr);
  if (!hwnd) return nullptr;
  SkinField* field = nullptr;
  try {
    field = list ? NewCombo(hwnd, module) : NewEdit(hwnd, module, kind);
  } catch (...) {
    field = nullptr;
  }
  if (!field || !field->Attach(hwnd)) {
    delete field;
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!list) field->HookParentColours();
  // The frame is ours from now on.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return hwnd;
}

}  // namespace rskit

namespace kit {

bool SetSkinFieldColours(HWND control, COLORREF text, COLORREF frame, COLORREF background) {
  rskit::SkinField* field = rskit::FieldOf(control);
  return field && field->SetFieldColours(text, frame, background);
}

}  // namespace kit
