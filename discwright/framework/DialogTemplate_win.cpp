/*
 * Writes a dialog template as a run of 16-bit words: the constructor lays down the header, then
 * each AddItem appends one control. The fields go out in the order Windows reads them, so the
 * pushes must not be reordered. Get() points into the vector, so a later AddItem may leave an
 * earlier pointer dangling.
 */
#include "discwright/framework/DialogTemplate.h"

#include <cstring>

namespace dw {

// Offset of DLGTEMPLATE.cdit in words: style (2) + extended style (2).
constexpr size_t kItemCountWord = 4;

DialogTemplate::DialogTemplate(const char* title, DWORD style, short x, short y, short cx,
                               short cy, const char* font, WORD pointSize) {
  AddDword(style | (font ? DS_SETFONT : 0));
  AddDword(0);
  words_.push_back(0);  // item count, kept up to date
  for (short value : {x, y, cx, cy}) words_.push_back(static_cast<WORD>(value));
  words_.push_back(0);  // no menu
  words_.push_back(0);  // the standard dialog class
  AddString(title);
  // These two fields may be present only when DS_SETFONT is set, so this test must match the one
  // in the style.
  if (font) {
    words_.push_back(pointSize);
    AddString(font);
  }
}

void DialogTemplate::AddDword(DWORD value) {
  words_.push_back(LOWORD(value));
  words_.push_back(HIWORD(value));
}

void DialogTemplate::AlignToDword() {
  // Each item has to start on a DWORD boundary: 27 words get one zero word of padding, 28 get
  // none.
  if (words_.size() % 2) words_.push_back(0);
}

void DialogTemplate::AddString(const char* text) {
  if (!text) text = "";
  // The -1 makes the length include the terminator, so "OK" takes 3 words.
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) {
    words_.push_back(0);
    return;
  }
  const size_t at = words_.size();
  words_.resize(at + static_cast<size_t>(length));
  MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<WCHAR*>(&words_[at]), length);
}

void DialogTemplate::AddItemHeader(DWORD style, DWORD exStyle, short x, short y, short cx,
                                   short cy, WORD id) {
  AlignToDword();
  AddDword(style | WS_CHILD);
  AddDword(exStyle);
  for (short value : {x, y, cx, cy}) words_.push_back(static_cast<WORD>(value));
  words_.push_back(id);
  words_[kItemCountWord] = static_cast<WORD>(++items_);
}

void DialogTemplate::AddItem(Atom control, const char* text, WORD id, DWORD style, short x,
                             short y, short cx, short cy, DWORD exStyle) {
  AddItemHeader(style, exStyle, x, y, cx, cy, id);
  // 0xFFFF marks the next word as a class atom instead of the start of a class name.
  words_.push_back(0xFFFF);
  words_.push_back(control);
  AddString(text);
  words_.push_back(0);  // no creation data
}

void DialogTemplate::AddItem(const char* className, const char* text, WORD id, DWORD style,
                             short x, short y, short cx, short cy, DWORD exStyle) {
  AddItemHeader(style, exStyle, x, y, cx, cy, id);
  AddString(className);
  AddString(text);
  words_.push_back(0);
}

}  // namespace dw
