// The editor's interface kit as DiscWright calls it (RsKit.dll): the language module,
// texts, numbered settings, the settings folder, folders and free space, time codes,
// the skinned message box, modal bracketing and help.
//
// The kit is a module of its own with its own C++ runtime and heap: only plain data
// crosses these calls, nothing is thrown across them, and every buffer is the caller's,
// filled up to the capacity given and always terminated.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#if defined(RSKIT_BUILD)
#define RSKIT_API __declspec(dllexport)
#else
#define RSKIT_API __declspec(dllimport)
#endif

namespace kit {

// The language resource module, loaded by its fixed name on first use and kept until
// ReleaseLanguageModule (the sheet's last step). Dialog templates (resource type 5),
// bitmaps and menus are loaded from it by id. NULL when it cannot be loaded.
RSKIT_API HMODULE LanguageModule();
RSKIT_API void ReleaseLanguageModule();

// Copies text `id` of the language module into buf: at most cap - 1 bytes and a NUL.
// A missing id (or no module) gives "" and false.
RSKIT_API bool Text(int id, char* buf, size_t cap);
// Whether the language module carries a text table (dialogs keep their template texts
// when it does not).
RSKIT_API bool TextTableLoaded();

// Numbered setting queries (50: the editor's main window as a handle value).
RSKIT_API intptr_t Setting(int n);
RSKIT_API bool AlternateLook();
RSKIT_API bool ImagesByName();

// Full path of a file named `name` in the editor's settings folder.
RSKIT_API bool SettingsFilePath(const char* name, char* buf, size_t cap);
// Folder query: 5 is the default export folder. Others: false.
RSKIT_API bool FolderPath(int which, char* buf, size_t cap);
// 1: the folder exists; 2: it does not but can be made; 0: neither.
RSKIT_API int TestFolder(const char* path);
// Makes the folder and any missing parents; true when it exists afterwards.
RSKIT_API bool CreateFolder(const char* path);
// Bytes free for the caller on the drive of the nearest existing folder of path;
// -1 when unknown.
RSKIT_API int64_t FreeSpace(const char* path);

// Time codes. rateOption: 0 "h:mm:ss:ff", 1 drop-frame "h:mm:ss;ff" (at 30000/1001 and
// 60000/1001; other rates count every frame), 2 seconds "h:mm:ss.mmm", 3 a bare frame
// count. Reading accepts every form: ':' or ';' separate fields (';' reads drop-frame),
// '.' marks seconds, a bare number is frames. Both refuse a rate <= 0 or not finite.
RSKIT_API bool TimeCodeText(double seconds, double rate, int rateOption, char* buf, size_t cap);
RSKIT_API bool TimeCodeSeconds(const char* text, double rate, int rateOption, double* seconds);
// The time still to go after `elapsed` seconds at `progress` basis points (0..10000),
// as "h:mm:ss"; false (and "") while no estimate can be made.
RSKIT_API bool RemainingTime(double elapsed, int32_t progress, char* buf, size_t cap);

// The skinned message box. type & 15: 0 OK (answers 1); 1 and 4 Yes/No (6, 7); 3
// Yes/No/Cancel (6, 7, 2). MB_ICON* bits may be added. Bracketed like a modal dialog.
RSKIT_API int SkinMessageBox(HWND owner, const char* text, unsigned type);

// Called around every modal dialog: exactly one ModalEnd with the cookie of its
// ModalBegin. The editor's main window is disabled in between.
RSKIT_API intptr_t ModalBegin(HWND dialog);
RSKIT_API void ModalEnd(HWND dialog, intptr_t cookie);

// Help at a topic; the page reset. Not among the editor's own services: the stand-in
// records them.
RSKIT_API void ShowHelp(const char* topic);
RSKIT_API void PageReset();

// ---------------------------------------------------------------------------------------
// The image kit. An image lives in the kit's heap: it is made by one of the static calls
// below and given back with Release(), never deleted by the caller.
class Image {
public:
  // A bitmap of a module by id (the language module's skin images).
  RSKIT_API static Image* FromId(int id, HMODULE module);
  // A bitmap file whose name is text `textId` of the language module; a relative name is
  // taken from the language module's folder.
  RSKIT_API static Image* FromTextFile(int textId);
  // One of the editor's shared images by number (6: the tab icons), or null when the
  // editor has none by that number.
  RSKIT_API static Image* Shared(int number);
  // A 24-bit image of width x height, top-down, black: Bits() and Stride() reach its
  // pixels (blue, green, red per pixel), Bitmap() can be selected into a memory context.
  RSKIT_API static Image* New24(int width, int height);

  virtual void Release() = 0;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual HBITMAP Bitmap() const = 0;
  // The pixels of an image from New24; null for the others.
  virtual unsigned char* Bits() = 0;
  virtual int Stride() const = 0;

  // Whole image at (x, y); a part of it at (x, y); a part (null: all) stretched to dest.
  virtual void Draw(HDC dc, int x, int y) const = 0;
  virtual void DrawPart(HDC dc, int x, int y, const RECT& source) const = 0;
  virtual void DrawStretched(HDC dc, const RECT& dest, const RECT* source) const = 0;
  // Nine pieces: the source's corners as they are, its edges stretched along the dest's
  // edges and its middle over the dest's middle. Borders larger than half the dest (or
  // the source) shrink to fit, so nothing is drawn outside dest.
  virtual void DrawFramed(HDC dc, const RECT& dest, const RECT& source, int left, int top,
                          int right, int bottom) const = 0;
  // The whole image framed over dest with corners cornerWidth x cornerHeight (the window
  // frame: 20 and 50), through `clip` (window coordinates of dc; null: no clip). The dc's
  // own clip region is put back afterwards.
  virtual void DrawFrame(HDC dc, const RECT& dest, HRGN clip, int cornerWidth,
                         int cornerHeight) const = 0;

  // A frame caption image N comes with its border (10N+1), caption buttons (10N+2) and
  // size grip (10N+3) from the same module. DeriveFrameImages loads them once; true when
  // all three are there. They belong to the caption image and go with its Release.
  virtual bool DeriveFrameImages() = 0;
  virtual Image* Border() const = 0;
  virtual Image* Buttons() const = 0;
  virtual Image* Grip() const = 0;

protected:
  ~Image() = default;
};

// ---------------------------------------------------------------------------------------
// Skin controls: standard controls underneath, made to look skinned. Each answers its
// class's messages (SBM_*, BM_*, CB_*, EM_*, PBM_*, TCM_*) and notifies its parent by
// WM_COMMAND, WM_NOTIFY or WM_HSCROLL/WM_VSCROLL as the plain control does.
enum class SkinKind : int {
  ScrollBar = 1,    // "ScrollBar"; SBS_VERT in style for a vertical one
  ImageButton = 2,  // "Button", BS_PUSHBUTTON: image 127 unless SetSkinButtonImage says
  Check = 3,        // "Button", BS_AUTOCHECKBOX unless the style names another check box
  Radio = 4,        // "Button", BS_AUTORADIOBUTTON unless the style names another radio
  Progress = 5,     // "msctls_progress32", its window text drawn on top
  // Fields: framed by image 3003 and drawn in the colours of SetSkinFieldColours.
  DropDownList = 10,  // "ComboBox", CBS_DROPDOWNLIST; the arrow from image 3002
  Combo = 11,         // "ComboBox", CBS_DROPDOWN: the list with an edit field
  Edit = 12,          // "Edit" (WS_BORDER is left out: the kit draws the frame)
  TimeCodeEdit = 13,  // "Edit" holding a time code: see SetSkinTimeCodeFormat
  Tab = 20,         // "SysTabControl32": see the tab control below
  FolderBrowser = 21,  // "Static" holding a toolbar and a folder tree: see below
};

// Creates a skin control with the given style (WS_CHILD is added), rectangle in the
// parent's client coordinates, parent and control id; images come from `module` (null:
// the language module). Null on failure.
RSKIT_API HWND CreateSkinControl(SkinKind kind, DWORD style, const RECT& rect, HWND parent,
                                 int id, HMODULE module);

// An image button's image (four state columns: normal, pressed, hot, disabled; drawn
// framed with border 6, the text on top) and its text colours per state. For a
// drop-down list or combo, the image of its arrow (the same four columns, stretched
// over the arrow button).
RSKIT_API bool SetSkinButtonImage(HWND button, int imageId, HMODULE module);
RSKIT_API bool SetSkinButtonColours(HWND button, COLORREF normal, COLORREF hot, COLORREF disabled);
// A tooltip over a skin control (made with it, gone with it); "" or null removes it.
RSKIT_API bool SetSkinTooltip(HWND control, const char* text);
// The tooltip window of a skin control, or null.
RSKIT_API HWND SkinTooltipWindow(HWND control);

// A field's colours (drop-down list, combo, edit, time-code edit): its text, the line
// around it and its ground, also of its dropped list and edit field; CLR_INVALID keeps
// one as it is. A disabled field keeps the kit's disabled look. False for other controls.
RSKIT_API bool SetSkinFieldColours(HWND control, COLORREF text, COLORREF frame, COLORREF background);

// The time-code edit. Only digits and ':', ';', '.' are typed; Up/Down (Page Up/Down: by
// ten) and the wheel step the field under the caret (a read-only edit too, which then
// changes by steps only); leaving it or Enter shows a typed time code in the form, or
// the last good value again. Each change of the text is an EN_CHANGE to the parent. The
// value is what the text shows, 0 to just under 24 hours. The rate and form are those of
// TimeCodeText (default 30000/1001, form 0); false for a rate or form it refuses.
RSKIT_API bool SetSkinTimeCodeFormat(HWND edit, double rate, int rateOption);
RSKIT_API bool SetSkinTimeCodeSeconds(HWND edit, double seconds);
// The last value the edit took (typing counts once it is left or Enter is pressed).
RSKIT_API bool GetSkinTimeCodeSeconds(HWND edit, double* seconds);

// The tab control. The class keeps items, rectangles (TCS_FIXEDWIDTH and TCM_SETITEMSIZE
// included), selection and image list and answers every TCM_* message; a click tells the
// parent TCN_SELCHANGING (a nonzero answer keeps the old tab) and TCN_SELCHANGE by
// WM_NOTIFY, and so do the arrow keys, Home and End (after TCN_KEYDOWN). The kit draws
// each tab from image 3007 (normal, selected, hot, disabled) with its icon and text, with
// or without TCS_OWNERDRAWFIXED: the parent gets no WM_DRAWITEM. A tab that is switched
// off is drawn disabled and cannot be chosen by the mouse, the keyboard or
// TCM_SETCURFOCUS; TCM_SETCURSEL (the program's own choice, no notification) still
// selects it. Items keep their switch when others are inserted or deleted; new ones are on.
// AttachSkinTab skins a tab control that exists already (a property sheet's, from
// PSM_GETTABCONTROL); DetachSkinTab gives it back its own look (a tab control made by
// CreateSkinControl keeps its skin until it is destroyed).
RSKIT_API bool AttachSkinTab(HWND tab, HMODULE module);
RSKIT_API bool DetachSkinTab(HWND tab);
// False for a window that is not a skin tab control or an index that is not a tab.
RSKIT_API bool SetSkinTabEnabled(HWND tab, int index, bool enabled);
RSKIT_API bool SkinTabEnabled(HWND tab, int index);

// The folder browser. Its window text is the chosen folder ("C:\" for a drive,
// "C:\a\b" below it): WM_SETTEXT opens the tree down to an existing folder and selects
// it (FALSE, nothing changed, when there is none); WM_GETTEXT reads the selection ("" when
// none). A new selection is told to the parent as the tree view's TVN_SELCHANGED, from the
// browser's window and id. Its children: a flat toolbar (id kFolderToolbarId; buttons Up
// and New folder, which makes "New folder" or "New folder (n)" in the selected folder and
// selects it) and the tree view (kFolderTreeId), filled as branches open.
enum : int {
  kFolderToolbarId = 1,
  kFolderTreeId = 2,
  kFolderUpCommand = 101,
  kFolderNewCommand = 102,
};
// A modal dialog (bracketed by ModalBegin / ModalEnd) with a folder browser opened at
// `initial`, OK and Cancel. True with the folder in buf when one was chosen and fits.
RSKIT_API bool BrowseForFolder(HWND owner, const char* title, const char* initial, char* buf, size_t cap);

// Paints a skin control into dc as WM_PAINT would (an edit: its whole window, frame and
// text; for tests and print-outs); false when the window is not a skin control.
RSKIT_API bool PaintSkinControl(HWND control, HDC dc);

}  // namespace kit
