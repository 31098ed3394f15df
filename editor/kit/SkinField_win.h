// The common part of the kit's fields (drop-down list, combo, edit, time-code edit): a
// system "ComboBox" or "Edit" made to look skinned. The field is framed by image 3003
// (state columns normal, focused, hot, disabled; border 2) and drawn in its colours: the
// text, a line around the field and its ground, which SetSkinFieldColours changes.
#pragma once

#include <windows.h>

#include "editor/kit/SkinControl_win.h"

namespace rskit {

class SkinField : public SkinControl {
public:
  explicit SkinField(HMODULE module);
  ~SkinField() override;

  // CLR_INVALID keeps a colour as it is.
  bool SetFieldColours(COLORREF text, COLORREF frame, COLORREF background);

  // Answers a control-colour request for this field (or its parts): the colours are set
  // on dc and the field's brush returned.
  HBRUSH ColourRequest(HDC dc) const;

  // Skin fields get their colours from the kit, whichever window the request goes to: an
  // edit asks its parent, so the parent is hooked (once, for all its fields) while a field
  // that needs it lives on it.
  void HookParentColours();

  // States, in the image's column order.
  enum State : int { kNormal = 0, kFocused = 1, kHot = 2, kDisabled = 3 };

protected:
  // The frame over rect (the outer 2 pixels from the image, the field's line colour on the
  // outermost when one is set) and the ground inside it, in dc.
  void DrawFieldFrame(HDC dc, const RECT& rect, int state) const;
  // Hot tracking: true when the hot state changed.
  bool TrackHot(UINT message);
  bool Hot() const { return hot_; }
  bool Enabled() const { return IsWindowEnabled(Hwnd()) != FALSE; }
  COLORREF TextColour() const;
  COLORREF BackColour() const;
  HBRUSH BackBrush() const;
  HMODULE Module() const { return module_; }

private:
  void UnhookParent();

  HMODULE module_;
  OwnedImage frame_;
  COLORREF text_;
  COLORREF line_ = CLR_INVALID;  // none: the image's own outline
  COLORREF back_;
  HBRUSH brush_ = nullptr;
  HBRUSH disabledBrush_ = nullptr;
  bool hot_ = false;
  HWND hookedParent_ = nullptr;
};

bool IsFieldKind(kit::SkinKind kind);
// The fields' part of kit::CreateSkinControl.
HWND CreateFieldControl(kit::SkinKind kind, DWORD style, const RECT& rect, HWND parent, int id,
                        HMODULE module);

// The parts of each kind (SkinCombo_win.cpp, SkinEdit_win.cpp).
SkinField* NewCombo(HWND hwnd, HMODULE module);
SkinField* NewEdit(HWND hwnd, HMODULE module, kit::SkinKind kind);

}  // namespace rskit
