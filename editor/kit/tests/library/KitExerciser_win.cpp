// KitExerciser.dll: a module that imports the kit, so that loading and freeing it loads
// and frees RsKit.dll, and that uses every part of the kit once per call: each kind of
// skin control it can make (painted, hovered, clicked, destroyed), images, texts, a
// scripted message box, time codes, and at the end the language module released as the
// sheet does last.
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

#include "discwright/host/UiKit.h"
#include "editor/kit/kit_test.h"

extern "C" __declspec(dllexport) int __cdecl KitExerciser_Run(HWND parent) {
  int made = 0;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 400, 60);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(dc, canvas);

  // Every kind the kit knows: kinds it does not make give null.
  for (int kind = 1; kind < 64; ++kind) {
    HWND control = kit::CreateSkinControl(static_cast<kit::SkinKind>(kind), WS_VISIBLE | WS_TABSTOP,
                                          {10, 10, 310, 40}, parent, 4000 + kind, nullptr);
    if (!control) continue;
    ++made;
    SetWindowTextA(control, "Exercise");
    kit::SetSkinTooltip(control, "A tip");
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>("Tab");
    SendMessageA(control, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    SendMessageA(control, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item));
    kit::SetSkinTabEnabled(control, 1, false);
    SendMessageA(control, WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
    SendMessageA(control, WM_KEYDOWN, VK_RIGHT, 1);
    kit::PaintSkinControl(control, dc);
    UpdateWindow(control);
    DestroyWindow(control);
  }
  // A plain tab control skinned and given back.
  HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 10, 50, 300, 30, parent, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  if (tab && kit::AttachSkinTab(tab, nullptr)) {
    kit::PaintSkinControl(tab, dc);
    kit::DetachSkinTab(tab);
  }
  if (tab) DestroyWindow(tab);

  // Images: a caption with its derived parts, a skin image, a 24-bit picture.
  for (int id : {206, 127, 3007}) {
    if (kit::Image* image = kit::Image::FromId(id, kit::LanguageModule())) {
      image->DeriveFrameImages();
      image->Draw(dc, 0, 0);
      const RECT dest = {0, 0, 300, 50};
      image->DrawFrame(dc, dest, nullptr, 20, 50);
      image->Release();
    }
  }
  if (kit::Image* picture = kit::Image::New24(64, 32)) {
    picture->Draw(dc, 0, 0);
    picture->Release();
  }
  char text[64];
  kit::Text(46002, text, sizeof text);
  kit::TimeCodeText(61.5, 25.0, 0, text, sizeof text);
  KitTest_ScriptMessageBoxes(1);
  KitTest_QueueAnswer(IDYES);
  kit::SkinMessageBox(parent, "Exercise?", 4);

  SelectObject(dc, previous);
  DeleteObject(canvas);
  DeleteDC(dc);
  kit::ReleaseLanguageModule();
  return made;
}
