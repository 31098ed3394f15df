// A report-style list view whose scroll bars, header and corner square are the skin's:
// two skin scroll bars laid over the right and bottom edges of its client area, the
// skinned header over the list's own, and a corner square where the bars meet. The list
// keeps its own scroll state (its system bars never take room: they are cut out of its
// non-client area); the skin bars show that state and drive it.
#pragma once

#include <windows.h>

#include <functional>

#include "discwright/controls/SkinnedHeader.h"
#include "discwright/controls/SkinnedLabel.h"
#include "discwright/controls/SkinnedListViewLayout.h"
#include "discwright/framework/Subclass.h"

namespace dw {

// Where the list view's scroll bars and image sizes come from: the kit's skin scroll bar
// and image kit (the system's scroll bar when the kit cannot make one).
class ListViewSkin {
public:
  virtual ~ListViewSkin() = default;
  // A scroll bar: style 0x50000000 (horizontal) or 0x50000001 (vertical). It reports to
  // its parent with WM_HSCROLL / WM_VSCROLL, lParam = the bar.
  virtual HWND CreateBar(DWORD style, const RECT& rect, HWND parent, int imageId, HMODULE module);
  virtual void SetBarInfo(HWND bar, const SCROLLINFO& info, bool redraw);
  // Height of an image of the module (0 when unknown).
  virtual int ImageHeight(int imageId, HMODULE module);
};

class SkinnedListView : public Subclass {
public:
  // skin: not owned; null = the system's controls.
  explicit SkinnedListView(ListViewSkin* skin = nullptr);
  ~SkinnedListView() override;

  void SetResourceModule(HMODULE module) { resourceModule_ = module; }
  // The four image ids. A horizontal bar image sets the thickness (a third of its
  // height), a header image the header height (its height).
  void SetSkinImages(int horizontalId, int verticalId, int headerId, int cornerId);
  // Sent to the header (WM_SETFONT) when attached, and at once when already attached.
  void SetFont(HFONT font);

  // Wraps an existing list-view window: clips its children, cuts out its system bars,
  // skins its header and lays out the bars.
  bool Wrap(HWND list);

  // Deletes every row and lays the bars out again.
  void DeleteAllItems();
  // Places, shows and hides the bars and the corner for the list's scroll state.
  void LayoutBars(bool redraw);

  // The parent calls this for every WM_NOTIFY from the list (the list's reflected
  // notifications): the bars are laid out again and the notification is passed on to the
  // parent as NotifyMessage() with wParam = id | (100 << 16), lParam = the record.
  void Reflect(NMHDR* header);
  static UINT NotifyMessage();

  // Called with the virtual key of each WM_KEYDOWN before the list sees it; true drops
  // the key (the owner's keyboard handling, which runs before dispatch).
  void SetKeyHook(std::function<bool(UINT)> hook) { keyHook_ = std::move(hook); }

  // While set, presses and double-clicks on the list's own area are dropped.
  void SetSwallowClicks(bool on) { swallowClicks_ = on; }

  HWND VerticalBar() const { return verticalBar_; }
  HWND HorizontalBar() const { return horizontalBar_; }
  HWND Corner() const { return corner_.Hwnd(); }
  SkinnedHeader& Header() { return header_; }
  int BarThickness() const { return barThickness_; }
  int HeaderHeight() const { return headerHeight_; }
  // The rectangle of every row (list coordinates), for thumb dragging.
  RECT ContentRect() const;

protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
  bool OnScroll(bool vertical, WPARAM wParam, LPARAM lParam);
  void RefreshBar(HWND bar, int which, bool redraw);
  void Show(HWND child, const RECT& rect);
  bool ReportView() const;

  ListViewSkin ownSkin_;
  ListViewSkin* skin_;
  HWND horizontalBar_ = nullptr;
  HWND verticalBar_ = nullptr;
  SkinnedLabel corner_;
  SkinnedHeader header_;
  bool swallowClicks_ = false;
  int barThickness_ = 18;
  int headerHeight_ = 18;
  HMODULE resourceModule_ = nullptr;
  int horizontalImageId_ = 0, verticalImageId_ = 0, headerImageId_ = 0, cornerImageId_ = 0;
  HFONT font_ = nullptr;
  std::function<bool(UINT)> keyHook_;
  SCROLLINFO lastVertical_ = {}, lastHorizontal_ = {};  // what the bars were last given
};

}  // namespace dw
