/*
 * Gives the sheet's pages and the skinned dialogs their shared window behaviour. OnMessage answers
 * the erase message through PaintBackground and the two control-colour messages through
 * ControlColours, and leaves other messages to the default handling. AddLabels and the two paint
 * methods need the window to exist and return at once without it. The appearance record may be
 * null: a fixed back colour is then painted, and labels get no back colour set.
 */
#include "discwright/pages/SkinnedPage.h"

#include <cstring>

#include "discwright/pages/SkinObjects.h"
#include "discwright/profile/MediaProfile.h"

namespace dw {

SkinnedPage::SkinnedPage() { PageFont(); }

SkinnedPage::SkinnedPage(MediaProfile* profile, AppearanceRecord* appearance)
    : profile_(profile), appearance_(appearance) {
  PageFont();
}

SkinnedPage::~SkinnedPage() {
  // The labels go before the page's window, each through its own destructor.
  children_.clear();
}

void SkinnedPage::SetTitle(const char* title) {
  if (!title) {
    title_.reset();
    return;
  }
  // An equal title keeps the stored string, so a pointer handed out by Title() stays valid; a
  // different title replaces the string and ends that pointer's life.
  if (title_ && *title_ == title) return;
  title_ = std::make_unique<std::string>(title);
}

void SkinnedPage::SetStreamMode(int mode) {
  if (profile_ && mode >= 1 && mode <= 10) profile_->setStreamMode(mode);
}

RECT SkinnedPage::ControlRect(int id, const look::LayoutRow* table, size_t rows) {
  const geo::Rect r = look::ControlRect(id, table, rows);
  return {r.left, r.top, r.right, r.bottom};
}

void SkinnedPage::AddLabels(const look::LabelRow* table, int count, COLORREF textColour) {
  if (!table || count < 1 || !Hwnd()) return;
  for (int i = 0; i < count; ++i) {
    const look::LabelRow& row = table[i];
    char text[260] = "";
    kit::Text(row.textId, text, sizeof text);
    auto label = std::make_unique<SkinnedLabel>();
    const RECT rect = {row.x, row.y, row.x + row.width, row.y + row.height};
    // A label whose window cannot be made is dropped and the loop goes on. LabelCount() can then
    // be below count, and an index given to Label() no longer equals the table row.
    if (!label->Create(text, WS_CHILD | WS_VISIBLE, rect, Hwnd(), row.id)) continue;
    if (appearance_) label->SetBackColour(appearance_->backColour);
    label->SetTextColour(textColour);
    label->SetFont(LabelFont());
    children_.push_back(std::move(label));
  }
}

void SkinnedPage::PaintBackground(HDC dc) {
  if (!dc || !Hwnd()) return;
  RECT client;
  GetClientRect(Hwnd(), &client);
  if (appearance_ && appearance_->useBackgroundImage && appearance_->backgroundImage) {
    appearance_->backgroundImage->DrawStretched(dc, client, nullptr);
    return;
  }
  const COLORREF colour = appearance_ ? appearance_->backColour : RGB(59, 81, 101);
  const COLORREF old = SetBkColor(dc, colour);
  // An empty string with ETO_OPAQUE fills the rectangle in the current background colour, with no
  // brush to create or free.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, "", 0, nullptr);
  SetBkColor(dc, old);
}

void SkinnedPage::PaintSeparators(HDC dc, int countTextH, int listTextH, int countTextV, int listTextV) {
  if (!dc || !Hwnd()) return;
  RECT client;
  GetClientRect(Hwnd(), &client);
  const geo::Size size = {client.right, client.bottom};
  for (bool vertical : {false, true}) {
    char countText[13], list[1024];
    int count = 0;
    // A missing or unreadable text skips this direction alone; the other one is still drawn.
    if (!kit::Text(vertical ? countTextV : countTextH, countText, sizeof countText) ||
        !look::ParseInteger(countText, &count) || !kit::Text(vertical ? listTextV : listTextH, list, sizeof list))
      continue;
    kit::Image* image = SeparatorImage(vertical);
    if (!image) continue;
    const int thickness = vertical ? image->Width() : image->Height();
    for (const look::SeparatorLine& line : look::ParseSeparators(count, list)) {
      const geo::Rect r = look::SeparatorRect(line, vertical, thickness, size);
      if (r.Empty()) continue;
      const RECT dest = {r.left, r.top, r.right, r.bottom};
      image->DrawStretched(dc, dest, nullptr);
    }
  }
}

bool SkinnedPage::OnInitDialog() {
  parent_ = GetParent(Hwnd());
  return true;
}

HBRUSH SkinnedPage::ControlColours(HDC dc, HWND control) {
  if (!control) return nullptr;
  // Being disabled outranks being read-only: a disabled read-only edit takes the disabled colours.
  if (!IsWindowEnabled(control)) {
    SetBkColor(dc, TextColour(kDisabledBackText));
    SetTextColor(dc, TextColour(kDisabledTextText));
    return TextColourBrush(kDisabledBackText);
  }
  char name[32] = "";
  GetClassNameA(control, name, sizeof name);
  // The class has to match as well, because the low style bits mean different things per class and
  // ES_READONLY says nothing about a control that is not an edit.
  const bool readOnlyEdit = _stricmp(name, "Edit") == 0 && (GetWindowLongPtrA(control, GWL_STYLE) & ES_READONLY);
  if (readOnlyEdit) {
    SetBkColor(dc, TextColour(kReadOnlyBackText));
    SetTextColor(dc, TextColour(kReadOnlyTextText));
    return TextColourBrush(kReadOnlyBackText);
  }
  SetBkColor(dc, TextColour(kEnabledBackText));
  return TextColourBrush(kEnabledBackText);
}

bool SkinnedPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      HBRUSH brush = ControlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      if (!brush) return false;
      result = reinterpret_cast<LRESULT>(brush);
      return true;
    }
    case WM_ERASEBKGND:
      PaintBackground(reinterpret_cast<HDC>(wParam));
      // Non-zero tells Windows that the background is done, so it does not erase it again.
      result = 1;
      return true;
    default:
      return false;
  }
}

}  // namespace dw
