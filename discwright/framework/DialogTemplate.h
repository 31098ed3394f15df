// A dialog template built in memory (DLGTEMPLATE and its items), for dialogs that have
// no resource: the layout is code, the texts are whatever the caller passes.
#pragma once

#include <windows.h>

#include <vector>

namespace dw {

class DialogTemplate {
public:
  // Predefined control classes, by their atoms.
  enum Atom : WORD { Button = 0x80, Edit = 0x81, Static = 0x82, ListBox = 0x83,
                     ScrollBar = 0x84, ComboBox = 0x85 };

  // Dialog units; DS_SETFONT is added with the given font.
  DialogTemplate(const char* title, DWORD style, short x, short y, short cx, short cy,
                 const char* font = "MS Shell Dlg", WORD pointSize = 8);

  void AddItem(Atom control, const char* text, WORD id, DWORD style, short x, short y,
               short cx, short cy, DWORD exStyle = 0);
  void AddItem(const char* className, const char* text, WORD id, DWORD style, short x,
               short y, short cx, short cy, DWORD exStyle = 0);

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }
  int ItemCount() const { return items_; }

private:
  void AddString(const char* text);
  void AlignToDword();
  void AddDword(DWORD value);
  void AddItemHeader(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id);

  std::vector<WORD> words_;
  int items_ = 0;
};

}  // namespace dw
