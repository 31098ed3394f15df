#include "editor/app/StandinScript_win.h"

#include <cstdlib>
#include <utility>

#include "editor/kit/RsKitHost.h"
#include "editor/kit/kit_test.h"

namespace reelsmith {
namespace {

long long Number(const std::string& word) { return std::strtoll(word.c_str(), nullptr, 0); }

template <typename T>
T Bind(HMODULE module, const char* name) {
  return module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

}  // namespace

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
  Kit();
}

StandinScript::~StandinScript() {
  Finish();
  if (auto setMainWindow = Bind<PFN_RsKit_SetMainWindow>(kit_, "RsKit_SetMainWindow"))
    setMainWindow(nullptr);
  if (kit_) FreeLibrary(kit_);
}

HMODULE StandinScript::Kit() {
  // The editor's own kit, beside the program; it learns the main window first.
  if (!kit_) {
    kit_ = LoadLibraryA((programFolder_ + "\\RsKit.dll").c_str());
    if (auto setMainWindow = Bind<PFN_RsKit_SetMainWindow>(kit_, "RsKit_SetMainWindow"))
      setMainWindow(window_.Hwnd());
  }
  return kit_;
}

bool StandinScript::NeedEntry() {
  if (library_.Loaded() && constructed_) return true;
  log_.Line("  no entry object");
  return false;
}

bool StandinScript::Run(const std::string& line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.empty() || words[0][0] == '#') return true;
  log_.Line("> " + line);
  bool ok = false;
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
    const bool wasLoaded = library_.Loaded();
    Finish();
    log_.Line(wasLoaded ? "  unloaded" : "  nothing loaded");
    return wasLoaded;
  }
  if (name == "answer" && words.size() == 4) {
    window_.SetAnswer(static_cast<UINT>(Number(words[1])), static_cast<WPARAM>(Number(words[2])),
                      static_cast<LRESULT>(Number(words[3])));
    return true;
  }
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
    if (!script || !queue) return false;
    script(1);
    for (size_t i = 1; i < words.size(); ++i) queue(static_cast<int>(Number(words[i])));
    return true;
  }
  if (name == "pump" && words.size() == 2) {
    const DWORD until = GetTickCount() + static_cast<DWORD>(Number(words[1]));
    MSG message;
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

bool StandinScript::EntryCall(const std::vector<std::string>& words) {
  const std::string& name = words[0];
  const DiscWrightExports& api = library_.Api();
  if (name == "construct") {
    if (!library_.Loaded() || constructed_) return false;
    api.LibraryEntry_Construct(&entry_);
    constructed_ = entry_.opaque != nullptr;
    log_.Line(constructed_ ? "  constructed" : "  construction failed");
    return constructed_;
  }
  if (name == "newprofile") {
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
  if (!NeedEntry()) return false;
  if (name == "destruct") {
    api.LibraryEntry_Destruct(&entry_);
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
    log_.Linef("  applyprofile -> %d", api.LibraryEntry_ApplyProfile(&entry_, profile_));
    return true;
  }
  if (name == "readrange" && words.size() == 3 && profile_) {
    api.LibraryEntry_ReadRange(&entry_, profile_, words[1].c_str(),
                               static_cast<int>(Number(words[2])));
    return true;
  }
  log_.Line("  unknown command");
  return false;
}

}  // namespace reelsmith
