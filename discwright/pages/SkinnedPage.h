// The common base of the sheet's pages and of the skinned dialogs: it keeps the page's
// MediaProfile and the sheet's AppearanceRecord, owns the page's labels, paints the
// background and the separator lines the language module describes, places controls from
// a constant layout table and colours edit and static controls.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "discwright/controls/SkinnedLabel.h"
#include "discwright/framework/Dialog.h"
#include "discwright/pages/AppearanceRecord.h"
#include "discwright/pages/AppearanceValues.h"

class MediaProfile;

namespace dw {

class SkinnedPage : public Dialog {
public:
  // Text ids of the control colours.
  enum : int {
    kEnabledBackText = 45015, kDisabledBackText = 45016, kDisabledTextText = 45017,
    kReadOnlyBackText = 45018, kReadOnlyTextText = 45019,
  };

  SkinnedPage();
  SkinnedPage(MediaProfile* profile, AppearanceRecord* appearance);
  ~SkinnedPage() override;

  // What each page overrides: the current source file's path, writing its controls into
  // the profile, and reading the profile back into them.
  virtual void SetSourcePath(const char* path) {}
  virtual void StoreToProfile() {}
  virtual void Refresh() {}

  void SetTitle(const char* title);
  const char* Title() const { return title_ ? title_->c_str() : nullptr; }
  // Only modes 1..10 reach the profile.
  void SetStreamMode(int mode);
  MediaProfile* Profile() const { return profile_; }
  AppearanceRecord* Appearance() const { return appearance_; }
  HWND ParentWindow() const { return parent_; }

  static RECT ControlRect(int id, const look::LayoutRow* table, size_t rows);
  // One SkinnedLabel per row: its text, child and visible, the row's rectangle and id, the
  // appearance's back colour, textColour and the label font. count < 1 does nothing.
  void AddLabels(const look::LabelRow* table, int count, COLORREF textColour);
  size_t LabelCount() const { return children_.size(); }
  SkinnedLabel* Label(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

  // The client area: image 101 stretched when the look asks for it, else the back colour.
  void PaintBackground(HDC dc);
  // The lines that texts countTextH/listTextH (horizontal) and countTextV/listTextV
  // (vertical) describe, drawn from images 105 and 104.
  void PaintSeparators(HDC dc, int countTextH, int listTextH, int countTextV, int listTextV);

protected:
  bool OnInitDialog() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // The brush and colours for WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC; null: not ours.
  HBRUSH ControlColours(HDC dc, HWND control);

private:
  MediaProfile* profile_ = nullptr;
  std::unique_ptr<std::string> title_;
  AppearanceRecord* appearance_ = nullptr;
  HWND parent_ = nullptr;
  std::vector<std::unique_ptr<SkinnedLabel>> children_;
};

}  // namespace dw
