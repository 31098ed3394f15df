/* Test hooks of the interface kit stand-in (RsKit.dll), plain C. Tests and the editor
 * stand-in's scripts use them to point the kit at a scratch settings folder or another
 * language module, to script message-box answers and to read what the kit was asked. */
#ifndef RSKIT_KIT_TEST_H
#define RSKIT_KIT_TEST_H

#include <windows.h>

#include <stddef.h>

#if defined(RSKIT_BUILD)
#define KIT_TEST_API __declspec(dllexport)
#else
#define KIT_TEST_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One message box the kit was asked to show. */
typedef struct KitTestBox {
  HWND owner;
  unsigned type;
  int answer;
  int scripted; /* 0: no answer was queued (a failure in a scripted test) */
  char text[1024];
} KitTestBox;

/* Back to the start: logs, queued answers and counters cleared, boxes not scripted,
 * settings folder and language module as shipped (the module is released). */
KIT_TEST_API void __cdecl KitTest_Reset(void);

/* The settings folder (the kit's settings file and the files of SettingsFilePath);
 * NULL: "Configs" beside the kit. */
KIT_TEST_API void __cdecl KitTest_SetSettingsFolder(const char* folder);
/* The language module to load in place of RsLang.dll (full path; NULL: RsLang.dll
 * beside the kit). Releases the module loaded now. */
KIT_TEST_API void __cdecl KitTest_SetLanguageModule(const char* path);

/* Scripted message boxes: no window is shown, the queued answers are given in order;
 * a box without a queued answer is logged as unscripted and answered with the box's
 * most cautious button (OK, No or Cancel). */
KIT_TEST_API void __cdecl KitTest_ScriptMessageBoxes(int on);
KIT_TEST_API void __cdecl KitTest_QueueAnswer(int answer);
KIT_TEST_API int __cdecl KitTest_BoxCount(void);
KIT_TEST_API int __cdecl KitTest_GetBox(int index, KitTestBox* box);
KIT_TEST_API int __cdecl KitTest_UnscriptedBoxes(void);

/* Modal bracketing: open brackets now, and ends that matched no open bracket. */
KIT_TEST_API int __cdecl KitTest_ModalDepth(void);
KIT_TEST_API int __cdecl KitTest_ModalErrors(void);

/* Help requests (the topic of each) and page resets. */
KIT_TEST_API int __cdecl KitTest_HelpCount(void);
KIT_TEST_API int __cdecl KitTest_GetHelpTopic(int index, char* buf, size_t cap);
KIT_TEST_API int __cdecl KitTest_PageResets(void);

#ifdef __cplusplus
}
#endif

#endif /* RSKIT_KIT_TEST_H */
