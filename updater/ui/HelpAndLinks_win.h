// The main window's ways out to more information: one topic of the editor's help
// file, and the addresses in the text box, opened in the user's browser.
#pragma once

#include <windows.h>
#include <richedit.h>

namespace patchling {

// The two shell calls behind help and links. Tests put recorders here, so that no
// help viewer or browser opens while they run.
using HtmlHelpCall = HWND(WINAPI*)(HWND owner, LPCSTR file, UINT command, DWORD_PTR data);
using ShellExecuteCall = HINSTANCE(WINAPI*)(HWND owner, LPCSTR verb, LPCSTR file,
                                            LPCSTR parameters, LPCSTR folder, INT show);
extern HtmlHelpCall g_htmlHelp;
extern ShellExecuteCall g_shellExecute;

// Opens the topic program folder + "\help.chm::/htm/chap00-2.htm" with the owner as
// the help window's owner. What the viewer makes of it (a missing file included) is
// its own business.
void ShowHelpTopic(HWND owner);

// Acts on a link notification of the text box: only the release of the left button
// opens the link, so a click opens it once. The link's text is read into a 256-byte
// buffer, cut to what fits; only http: and https: links are opened (IsWebLink), any
// other does nothing. True when the link was opened.
bool OpenNotifiedLink(HWND textBox, const ENLINK& link);

}  // namespace patchling
