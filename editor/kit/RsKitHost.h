/* The editor program's own calls into its interface kit (not DiscWright's contract):
 * the kit answers setting 50 and disables this window around modal dialogs. */
#ifndef RSKIT_HOST_H
#define RSKIT_HOST_H

#include <windows.h>

#if defined(RSKIT_BUILD)
#define RSKIT_HOST_API __declspec(dllexport)
#else
#define RSKIT_HOST_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void(__cdecl* PFN_RsKit_SetMainWindow)(HWND window);
RSKIT_HOST_API void __cdecl RsKit_SetMainWindow(HWND window);

#ifdef __cplusplus
}
#endif

#endif /* RSKIT_HOST_H */
