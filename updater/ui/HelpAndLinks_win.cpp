/*
 * Opens the help topic and the links clicked in the text box through two replaceable function
 * pointers. A click has to pass the message check, a length-limited read of the link's text and
 * IsWebLink before its address reaches the shell call.
 */
#include "updater/ui/HelpAndLinks_win.h"

#include <htmlhelp.h>
#include <shellapi.h>

#include "updater/engine/Places_win.h"
#include "updater/ui/Progress.h"

namespace patchling {

HtmlHelpCall g_htmlHelp = HtmlHelpA;
ShellExecuteCall g_shellExecute = ShellExecuteA;

namespace {

// In a double-byte code page a character of the text box can take two bytes.
int MaxBytesPerCharacter() {
  CPINFO info;
  if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize < 1) return 2;
  return static_cast<int>(info.MaxCharSize);
}

}  // namespace

void ShowHelpTopic(HWND owner) {
  char topic[kPathSize];
  if (!JoinPath(ProgramFolder(), "help.chm::/htm/chap00-2.htm", topic, sizeof topic)) return;
  g_htmlHelp(owner, topic, HH_DISPLAY_TOPIC, 0);
}

bool OpenNotifiedLink(HWND textBox, const ENLINK& link) {
  if (link.msg != WM_LBUTTONUP) return false;
  char address[256] = {};
  TEXTRANGEA range;
  range.chrg.cpMin = link.chrg.cpMin;
  // EM_GETTEXTRANGE is not told the buffer's size, so the range must be cut before it is sent: 256
  // bytes at two per character allow 127 characters.
  range.chrg.cpMax =
      LinkRangeEnd(link.chrg.cpMin, link.chrg.cpMax, sizeof address, MaxBytesPerCharacter());
  range.lpstrText = address;
  if (range.chrg.cpMax <= range.chrg.cpMin) return false;
  SendMessageA(textBox, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
  address[sizeof address - 1] = '\0';
  if (!IsWebLink(address)) return false;
  g_shellExecute(GetParent(textBox), "open", address, nullptr, nullptr, SW_SHOWDEFAULT);
  return true;
}

}  // namespace patchling
