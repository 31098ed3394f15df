/*
 * Runs script lines against DiscWright's library and logs what came of each. Run splits a line and
 * hands the words to Command, which deals with loading, prepared answers, the kit and pumping, and
 * leaves the rest to EntryCall. library_, constructed_ and profile_ carry the state from line to
 * line: load comes before construct and newprofile, and what follows NeedEntry wants both a loaded
 * library and an entry object. Commands that wait handle the thread's messages meanwhile, so the
 * windows stay alive. Finish takes everything down in reverse, and the destructor runs it again.
 */
#include "editor/app/StandinScript_win.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "testing/support/Screenshot_win.h"

#include "editor/kit/RsKitHost.h"
#include "editor/kit/kit_test.h"

namespace reelsmith {
namespace {

// Base 0 accepts hexadecimal, so "0x7ee" gives 2030, but a leading zero means octal: "010" gives
// 8. A word that is no number gives 0.
long long Number(const std::string& word) { return std::strtoll(word.c_str(), nullptr, 0); }

// Handles the thread's messages for up to ms milliseconds, or until done() holds; done()
// is tested after each batch of messages and at least every slice milliseconds.
template <typename Done>
bool PumpUntil(DWORD ms, Done done, DWORD slice = 10) {
  const DWORD until = GetTickCount() + ms;
  MSG message;
  for (;;) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // Tested before the time, so even with ms 0 the waiting messages are handled and done() is
    // asked once.
    if (done()) return true;
    // The signed difference stays right when the tick count wraps: with until 5 and the clock at
    // 0xFFFFFFFB, 10 ms are left. It also means ms must stay below 2^31, or the wait ends at once.
    const LONG left = static_cast<LONG>(until - GetTickCount());
    if (left <= 0) return false;
    // Wakes early when a message arrives and never sleeps past the deadline: with 4 ms left and a
    // slice of 10 it waits at most 4.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, left < static_cast<LONG>(slice) ? left : slice, QS_ALLINPUT);
  }
}

// Gives -1 when the attributes cannot be read, so waitsize sees a file not made yet as smaller
// than any size.
long long FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  // The high half counts units of 4 GB: high 1 and low 5 make 4294967301.
  return static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// The control with this id among the window's descendants (the pages' buttons too).
struct ControlSearch {
  int id;
  HWND found;
};
BOOL CALLBACK MatchControl(HWND child, LPARAM data) {
  auto* s = reinterpret_cast<ControlSearch*>(data);
  if (GetDlgCtrlID(child) != s->id) return TRUE;
  s->found = child;
  // FALSE ends the enumeration, so the first control with the id wins.
  return FALSE;
}
HWND FindControl(HWND root, int id) {
  ControlSearch search = {id, nullptr};
  EnumChildWindows(root, MatchControl, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The sheet: a dialog of the thread owned by the editor's main window.
struct SheetSearch {
  HWND host;
  HWND found;
};
BOOL CALLBACK MatchSheet(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<SheetSearch*>(data);
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  // "#32770" is the system's class name for dialogs. The owner test then leaves out dialogs that
  // belong to another window, such as a message box opened over the sheet.
  if (window == s->host || std::string(name) != "#32770" || GetWindow(window, GW_OWNER) != s->host) return TRUE;
  s->found = window;
  return FALSE;
}

// The sheet's screen area as a PNG (24-bit rows from the screen).
bool SaveWindowPicture(HWND window, const std::string& path) {
  RECT r;
  if (!window || !GetWindowRect(window, &r)) return false;
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height asks for rows from top to bottom, so row y of the bits is row y of the
  // picture.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The source is the screen and not the window, so anything lying over the sheet gets into the
    // picture.
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    // GDI may batch its calls; the flush makes sure the copy is done before the bits are read
    // directly.
    GdiFlush();
    // Bitmap rows are padded to a multiple of 4 bytes, while rgb has no padding: a width of 5
    // takes 15 bytes there and 16 here.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * 3 * height);
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = static_cast<const unsigned char*>(bits) + static_cast<size_t>(y) * stride;
      for (int x = 0; x < width; ++x) {
        unsigned char* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        // The bitmap stores blue, green, red, so the outer bytes are swapped for RGB.
        out[0] = row[x * 3 + 2];
        out[1] = row[x * 3 + 1];
        out[2] = row[x * 3];
      }
    }
    ok = testsupport::WritePng(path, width, height, rgb.data());
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

// Null when the module is not loaded or lacks the export, so callers test the result. T must match
// the function's real signature and calling convention, since nothing checks the cast.
template <typename T>
T Bind(HMODULE module, const char* name) {
  return module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

}  // namespace

// A quote counts only at the start of a word: a"b c" gives the words a"b and c". An unclosed quote
// runs to the end of the line, and "" gives an empty word, which commands can use as an empty
// argument.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      word = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      i = end == std::string::npos ? line.size() : end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

StandinScript::StandinScript(HostLog& log, HostWindow& window, std::string programFolder)
    : log_(log), window_(window), programFolder_(std::move(programFolder)) {
  // The main window must exist by now, because Kit reads its handle just once, when the load
  // happens.
  Kit();
}

// The entry object and DiscWright go first, while the kit is still loaded and knows the window.
// The kit then forgets the window before it is freed itself.
StandinScript::~StandinScript() {
  Finish();
  if (auto setMainWindow = Bind<PFN_RsKit_SetMainWindow>(kit_, "RsKit_SetMainWindow"))
    setMainWindow(nullptr);
  if (kit_) FreeLibrary(kit_);
}

HMODULE StandinScript::Kit() {
  // The editor's own kit, beside the program; it learns the main window first.
  if (!kit_) {
    // A failed load leaves kit_ null, so the next call tries again.
    kit_ = LoadLibraryA((programFolder_ + "\\RsKit.dll").c_str());
    if (auto setMainWindow = Bind<PFN_RsKit_SetMainWindow>(kit_, "RsKit_SetMainWindow"))
      setMainWindow(window_.Hwnd());
  }
  return kit_;
}

// Looks only at windows of the calling thread, so it must run on the thread that made the sheet.
// Null when there is no sheet, which click and check report as a missing control.
HWND StandinScript::SheetWindow() {
  // The sheet's window: the editor's own windows of its thread that DiscWright made.
  if (!library_.Loaded() || !constructed_) return nullptr;
  SheetSearch search = {window_.Hwnd(), nullptr};
  EnumThreadWindows(GetCurrentThreadId(), MatchSheet, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool StandinScript::NeedEntry() {
  if (library_.Loaded() && constructed_) return true;
  log_.Line("  no entry object");
  return false;
}

bool StandinScript::Run(const std::string& line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.empty() || words[0][0] == '#') return true;
  // Logged before the command runs, so messages DiscWright sends meanwhile appear below the
  // command that caused them.
  log_.Line("> " + line);
  bool ok = false;
  // An exception counts as one failed command and the script goes on; the total becomes the
  // program's exit code.
  try {
    ok = Command(words);
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    ++failures_;
    log_.Line("  failed");
  }
  return ok;
}

// StopJob, Destruct and DeleteProfile are calls into the library, so they come before Unload. The
// profile goes after the entry object, to which applyprofile may have passed it. The cleared flag
// and pointer keep a second call from freeing anything twice.
void StandinScript::Finish() {
  if (constructed_ && library_.Loaded()) {
    library_.Api().LibraryEntry_StopJob(&entry_);
    library_.Api().LibraryEntry_Destruct(&entry_);
  }
  constructed_ = false;
  if (profile_ && library_.Loaded()) library_.Api().DiscWright_DeleteProfile(profile_);
  profile_ = nullptr;
  library_.Unload();
}

bool StandinScript::Command(const std::vector<std::string>& words) {
  const std::string& name = words[0];
  if (name == "load") {
    const std::string path = words.size() > 1 ? words[1] : programFolder_ + "\\DiscWright.dll";
    std::string missing;
    if (!library_.Load(path, &missing)) {
      log_.Line("  not loaded: " + missing);
      return false;
    }
    log_.Line("  loaded, 17 exports bound");
    return true;
  }
  if (name == "unload") {
    // Read first, because Finish unloads the library.
    const bool wasLoaded = library_.Loaded();
    Finish();
    log_.Line(wasLoaded ? "  unloaded" : "  nothing loaded");
    return wasLoaded;
  }
  // Where a test includes the number of words, a line with the wrong number falls through to
  // EntryCall and ends there as "no entry object" or "unknown command".
  if (name == "answer" && words.size() == 4) {
    window_.SetAnswer(static_cast<UINT>(Number(words[1])), static_cast<WPARAM>(Number(words[2])),
                      static_cast<LRESULT>(Number(words[3])));
    return true;
  }
  // An empty path ("") is allowed and makes the window answer 0 again.
  if (name == "prepared" && words.size() == 2) {
    window_.SetPreparedFile(words[1]);
    return true;
  }
  if (name == "settings" && words.size() == 2) {
    auto set = Bind<void(__cdecl*)(const char*)>(Kit(), "KitTest_SetSettingsFolder");
    if (set) set(words[1].c_str());
    return set != nullptr;
  }
  if (name == "boxes") {
    auto script = Bind<void(__cdecl*)(int)>(Kit(), "KitTest_ScriptMessageBoxes");
    auto queue = Bind<void(__cdecl*)(int)>(Kit(), "KitTest_QueueAnswer");
    // Both functions are looked up before either is called, so a kit that lacks one is left
    // unchanged.
    if (!script || !queue) return false;
    script(1);
    for (size_t i = 1; i < words.size(); ++i) queue(static_cast<int>(Number(words[i])));
    return true;
  }
  if (name == "stamps" && words.size() == 1) {
    log_.StartStamps();
    log_.Line("  stamps on");
    return true;
  }
  if (name == "pump" && words.size() == 2) {
    const DWORD until = GetTickCount() + static_cast<DWORD>(Number(words[1]));
    MSG message;
    // Unlike PumpUntil this sleeps in fixed steps, so a message can wait up to 10 ms. With "pump
    // 0" no message is handled.
    while (static_cast<LONG>(until - GetTickCount()) > 0) {
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      Sleep(10);
    }
    return true;
  }
  return EntryCall(words);
}

// The commands above NeedEntry check the library themselves, since they must work without an entry
// object. The api reference may be taken before a load, but no export is called through it until
// the library is known to be loaded.
bool StandinScript::EntryCall(const std::vector<std::string>& words) {
  const std::string& name = words[0];
  const DiscWrightExports& api = library_.Api();
  if (name == "construct") {
    // A second construct is refused, because it would overwrite the storage of the living object.
    // Success is read from the storage: a null pointer there means construction failed.
    if (!library_.Loaded() || constructed_) return false;
    api.LibraryEntry_Construct(&entry_);
    constructed_ = entry_.opaque != nullptr;
    log_.Line(constructed_ ? "  constructed" : "  construction failed");
    return constructed_;
  }
  if (name == "newprofile") {
    // Only one profile is kept; another would overwrite the sole pointer to the first.
    if (!library_.Loaded() || profile_) return false;
    profile_ = api.DiscWright_NewProfile();
    log_.Line(profile_ ? "  profile made" : "  no profile");
    return profile_ != nullptr;
  }
  if (name == "deleteprofile") {
    if (!library_.Loaded() || !profile_) return false;
    api.DiscWright_DeleteProfile(profile_);
    profile_ = nullptr;
    log_.Line("  profile deleted");
    return true;
  }
  // Everything below needs the entry object, even waitsize and filesize, which only look at files.
  if (!NeedEntry()) return false;
  if (name == "destruct") {
    api.LibraryEntry_Destruct(&entry_);
    // Cleared even if the storage kept a pointer, so Finish does not destruct the object again.
    constructed_ = false;
    log_.Line(entry_.opaque ? "  storage kept a pointer" : "  destructed");
    return entry_.opaque == nullptr;
  }
  if (name == "sethost") {
    const bool none = words.size() > 1 && words[1] == "none";
    api.LibraryEntry_SetHostWindow(&entry_, none ? nullptr : window_.Hwnd());
    return true;
  }
  if (name == "open") {
    const POINT position = {100, 80};
    const int result = api.LibraryEntry_Open(&entry_, window_.Hwnd(), SW_SHOW, &position,
                                             words.size() > 1 ? words[1].c_str() : nullptr);
    // The result is only logged. Like export and send, the command counts as done whatever the
    // library returned, so the exit code does not show it.
    log_.Linef("  open -> %d", result);
    return true;
  }
  if (name == "export" && (words.size() == 2 || words.size() == 3)) {
    const int result = words.size() == 2
                           ? api.LibraryEntry_ExportProject(&entry_, words[1].c_str())
                           : api.LibraryEntry_ExportProjectTo(&entry_, words[1].c_str(),
                                                              words[2].c_str());
    log_.Linef("  export -> %d", result);
    return true;
  }
  if (name == "send" && words.size() == 4) {
    const LRESULT result = api.LibraryEntry_SendToSheet(
        &entry_, static_cast<UINT>(Number(words[1])), static_cast<WPARAM>(Number(words[2])),
        static_cast<LPARAM>(Number(words[3])));
    log_.Linef("  send -> %lld", static_cast<long long>(result));
    return true;
  }
  if (name == "place" && words.size() == 5) {
    api.LibraryEntry_PlaceSheet(&entry_, nullptr, static_cast<int>(Number(words[1])),
                                static_cast<int>(Number(words[2])),
                                static_cast<int>(Number(words[3])),
                                static_cast<int>(Number(words[4])), SWP_NOZORDER);
    return true;
  }
  if (name == "show" && words.size() == 2) {
    api.LibraryEntry_ShowSheet(&entry_, static_cast<int>(Number(words[1])));
    return true;
  }
  if (name == "sheet") {
    void* sheet = api.LibraryEntry_GetSheet(&entry_);
    log_.Linef("  sheet=%s visible=%d", sheet ? "object" : "null",
               api.LibraryEntry_IsSheetVisible(&entry_));
    return true;
  }
  if (name == "isjob") {
    log_.Linef("  isjob -> %d", api.LibraryEntry_IsJobRunning(&entry_));
    return true;
  }
  if (name == "stopjob") {
    log_.Linef("  stopjob -> %d", api.LibraryEntry_StopJob(&entry_));
    return true;
  }
  if (name == "applyprofile") {
    // Without newprofile this passes null, unlike readrange, which requires a profile.
    log_.Linef("  applyprofile -> %d", api.LibraryEntry_ApplyProfile(&entry_, profile_));
    return true;
  }
  if (name == "click" && words.size() == 2) {
    // A button of the sheet or of one of its pages, pressed as a user would.
    HWND sheet = SheetWindow();
    HWND control = sheet ? FindControl(sheet, static_cast<int>(Number(words[1]))) : nullptr;
    // A sent message would reach a disabled button too, which a user could not press, so the
    // command fails instead.
    if (!control || !IsWindowEnabled(control)) {
      log_.Line(control ? "  not enabled" : "  no such control");
      return false;
    }
    // The parent gets the notification a real click causes; for a button on a page that is the
    // page, not the sheet. SendMessageA returns when the handler does, so a modal box opened by
    // the click holds the script here until it is closed.
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
    return true;
  }
  if (name == "check" && words.size() == 3) {
    // A check box of the sheet or of its pages set as a user's click leaves it.
    HWND sheet = SheetWindow();
    HWND control = sheet ? FindControl(sheet, static_cast<int>(Number(words[1]))) : nullptr;
    if (!control || !IsWindowEnabled(control)) {
      log_.Line(control ? "  not enabled" : "  no such control");
      return false;
    }
    // BM_SETCHECK sends no notification of its own, so the click follows separately, and after it,
    // so that the handler already finds the new state.
    SendMessageA(control, BM_SETCHECK, Number(words[2]) ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
    // Read back after the handler ran, which may have changed the box again.
    log_.Linef("  checked %d", SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    return true;
  }
  if (name == "waitjob" && words.size() == 2) {
    // Until the job ends, answering every message meanwhile, as an editor's message loop
    // does: the job ends in a message the sheet handles, after which the test runs at
    // once, so the slice is only a safety net and the wait costs no polling.
    const DWORD start = GetTickCount();
    const bool ended = PumpUntil(static_cast<DWORD>(Number(words[1])),
                                 [&] { return api.LibraryEntry_IsJobRunning(&entry_) == 0; }, 500);
    // Both formats take the same single number, so either can be chosen here. The unsigned
    // difference stays right when the tick count wraps.
    log_.Linef(ended ? "  job ended (%lu ms)" : "  job still running after %lu ms",
               static_cast<unsigned long>(GetTickCount() - start));
    return ended;
  }
  if (name == "waitsize" && words.size() == 4) {
    // Until the file holds at least that many bytes.
    const long long bytes = Number(words[2]);
    // A growing file posts no message, so this relies on the default slice of 10 ms to look again.
    const bool grown = PumpUntil(static_cast<DWORD>(Number(words[3])),
                                 [&] { return FileSize(words[1]) >= bytes; });
    log_.Line(grown ? "  file grown" : "  file did not grow");
    return grown;
  }
  if (name == "filesize" && words.size() == 2) {
    log_.Linef("  filesize %lld", FileSize(words[1]));
    return true;
  }
  if (name == "ping" && words.size() == 3) {
    // Messages sent to the sheet over a while: each must be answered at once, whatever the
    // job is doing. Logs the slowest answer.
    const int count = static_cast<int>(Number(words[1]));
    const DWORD gap = static_cast<DWORD>(Number(words[2]));
    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    double slowest = 0;
    for (int i = 0; i < count; ++i) {
      QueryPerformanceCounter(&before);
      // Only this call is timed; the gap afterwards handles messages, so the sheet is not starved
      // between pings.
      api.LibraryEntry_SendToSheet(&entry_, DW_MSG_SHEET, DW_CODE_EXPAND_LIST, 0);
      QueryPerformanceCounter(&after);
      // Ticks to milliseconds: at 10,000,000 ticks a second, 25,000 ticks are 2.5 ms.
      const double ms = 1000.0 * static_cast<double>(after.QuadPart - before.QuadPart) / frequency.QuadPart;
      if (ms > slowest) slowest = ms;
      PumpUntil(gap, [] { return false; });
    }
    log_.Linef("  ping %d answered, slowest %.1f ms", count, slowest);
    return true;
  }
  if (name == "addfiles" && words.size() >= 2) {
    // The editor hands the sheet files for its title list: a movable block of a count and
    // the paths, owned (and freed) by the editor.
    std::string bytes(4, '\0');
    const uint32_t count = static_cast<uint32_t>(words.size() - 1);
    std::memcpy(&bytes[0], &count, 4);
    for (size_t i = 1; i < words.size(); ++i) bytes += words[i] + '\0';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return false;
    // A movable block is known by a handle, not an address, so it is locked for the copy; the
    // handle is what goes to the sheet.
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    const LRESULT result = api.LibraryEntry_SendToSheet(&entry_, DW_MSG_SHEET, DW_CODE_ADD_FILES,
                                                        reinterpret_cast<LPARAM>(block));
    // The handle is valid only during the call above, so it must not be freed any earlier.
    GlobalFree(block);
    log_.Linef("  addfiles -> %lld", static_cast<long long>(result));
    return true;
  }
  if (name == "picture" && words.size() == 2) {
    PumpUntil(300, [] { return false; });  // let the sheet paint
    // Without a sheet SheetWindow gives null, and the picture fails without a file being written.
    const bool saved = SaveWindowPicture(SheetWindow(), words[1]);
    log_.Line(saved ? "  picture saved" : "  no picture");
    return saved;
  }
  // Without a profile the line falls through and is reported as an unknown command.
  if (name == "readrange" && words.size() == 3 && profile_) {
    api.LibraryEntry_ReadRange(&entry_, profile_, words[1].c_str(),
                               static_cast<int>(Number(words[2])));
    return true;
  }
  log_.Line("  unknown command");
  return false;
}

}  // namespace reelsmith
