// DiscWright.dll through its exports, bound as the editor binds them.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "discwright/entry/DiscWrightApi.h"
#include "discwright/profile/MediaProfile.h"
#include "testing/support/ScratchFolder_win.h"
#include "editor/app/DiscWrightLibrary_win.h"
#include "editor/kit/kit_test.h"

namespace {

using reelsmith::DiscWrightLibrary;

// The kit's settings folder (where the library keeps its configuration) in a scratch
// folder for as long as this lives.
class ScratchSettings {
public:
  ScratchSettings() { KitTest_SetSettingsFolder(folder_.Path().c_str()); }
  ~ScratchSettings() { KitTest_Reset(); }
  std::string operator/(const std::string& name) const { return folder_ / name; }

private:
  testsupport::ScratchFolder folder_;
};

std::string DllPath() { return testsupport::TestBinaryFolder() + "\\DiscWright.dll"; }

TEST(EntryExportsTest, EveryExportIsBoundByNameAndByItsOrdinal) {
  HMODULE module = LoadLibraryA(DllPath().c_str());
  ASSERT_NE(module, nullptr);
  int count = 0;
#define CHECK_EXPORT(ordinal, result, name, params)                                        \
  {                                                                                        \
    SCOPED_TRACE(#name);                                                                   \
    FARPROC byName = GetProcAddress(module, #name);                                        \
    EXPECT_NE(byName, nullptr);                                                            \
    EXPECT_EQ(byName, GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));                  \
    ++count;                                                                               \
  }
  DISCWRIGHT_EXPORTS(CHECK_EXPORT)
#undef CHECK_EXPORT
  EXPECT_EQ(count, 17);
  // Nothing beyond the table: ordinal 18 does not exist, nor a decorated name.
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(18)), nullptr);
  EXPECT_EQ(GetProcAddress(module, "_LibraryEntry_Construct"), nullptr);
  FreeLibrary(module);
}

class EntryObjectTest : public testing::Test {
protected:
  void SetUp() override {
    std::string missing;
    ASSERT_TRUE(library_.Load(DllPath(), &missing)) << missing;
    api_ = &library_.Api();
  }
  ScratchSettings settings_;
  DiscWrightLibrary library_;
  const reelsmith::DiscWrightExports* api_ = nullptr;
};

TEST_F(EntryObjectTest, AFreshEntryObjectHasNoSheetAndAnswersAsWithoutOne) {
  LibraryEntry entry = {reinterpret_cast<void*>(0x1234)};  // whatever the storage held
  api_->LibraryEntry_Construct(&entry);
  ASSERT_NE(entry.opaque, nullptr);
  ASSERT_NE(entry.opaque, reinterpret_cast<void*>(0x1234));

  HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  const POINT position = {10, 20};
  EXPECT_EQ(api_->LibraryEntry_GetSheet(&entry), nullptr);
  EXPECT_EQ(api_->LibraryEntry_IsSheetVisible(&entry), 0);
  EXPECT_EQ(api_->LibraryEntry_IsJobRunning(&entry), 0);
  EXPECT_EQ(api_->LibraryEntry_StopJob(&entry), 1);  // no job: the editor may close
  EXPECT_EQ(api_->LibraryEntry_SendToSheet(&entry, DW_MSG_SHEET, DW_CODE_SHEET_CLOSED, 0), 0);
  EXPECT_EQ(api_->LibraryEntry_ExportProject(&entry, "Z:\\nothing.rsp"), 0);
  EXPECT_EQ(api_->LibraryEntry_ExportProjectTo(&entry, "Z:\\nothing.rsp", "Z:\\out.mpg"), 0);
  // The host window makes the sheet object, not its window: what needs the window still
  // answers 0 or does nothing.
  api_->LibraryEntry_SetHostWindow(&entry, host);
  EXPECT_NE(api_->LibraryEntry_GetSheet(&entry), nullptr);
  api_->LibraryEntry_PlaceSheet(&entry, nullptr, 1, 2, 300, 200, SWP_NOZORDER);
  api_->LibraryEntry_ShowSheet(&entry, SW_SHOW);
  EXPECT_EQ(api_->LibraryEntry_IsSheetVisible(&entry), 0);
  EXPECT_EQ(api_->LibraryEntry_ExportProjectTo(&entry, "Z:\\nothing.rsp", "Z:\\out.mpg"), 0);
  MediaProfile* profile = api_->DiscWright_NewProfile();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(api_->LibraryEntry_ApplyProfile(&entry, profile), 0);

  // Open without a project (and nothing remembered) only shows the sheet, where asked.
  KitTest_ScriptMessageBoxes(1);
  EXPECT_EQ(api_->LibraryEntry_Open(&entry, host, SW_SHOW, &position, nullptr), 1);
  EXPECT_EQ(api_->LibraryEntry_IsSheetVisible(&entry), 1);
  HWND sheet = FindWindowExA(nullptr, nullptr, "#32770", "DiscWright");
  ASSERT_NE(sheet, nullptr);
  RECT r;
  GetWindowRect(sheet, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 380);
  EXPECT_EQ(GetWindow(sheet, GW_OWNER), host);
  EXPECT_EQ(KitTest_BoxCount(), 0);
  // A project that gives no title: the sheet says so once and stays as it was.
  KitTest_QueueAnswer(1);
  EXPECT_EQ(api_->LibraryEntry_Open(&entry, host, SW_SHOW, nullptr, "Z:\\nothing.rsp"), 1);
  ASSERT_EQ(KitTest_BoxCount(), 1);
  KitTestBox box = {};
  ASSERT_TRUE(KitTest_GetBox(0, &box));
  EXPECT_NE(std::string(box.text).find("nothing.rsp"), std::string::npos) << box.text;
  // A profile whose source is gone does not become current (message 44406).
  KitTest_QueueAnswer(1);
  EXPECT_EQ(api_->LibraryEntry_ApplyProfile(&entry, profile), 0);
  EXPECT_EQ(KitTest_BoxCount(), 2);
  EXPECT_EQ(KitTest_UnscriptedBoxes(), 0);
  // A sheet that is there answers: the fold of its title list (folded at first).
  EXPECT_EQ(api_->LibraryEntry_SendToSheet(&entry, DW_MSG_SHEET, DW_CODE_EXPAND_LIST, 1), 1);
  GetWindowRect(sheet, &r);
  EXPECT_EQ(r.bottom - r.top, 551);
  EXPECT_EQ(api_->LibraryEntry_SendToSheet(&entry, DW_MSG_SHEET, DW_CODE_EXPAND_LIST, 2), 0);
  GetWindowRect(sheet, &r);
  EXPECT_EQ(r.bottom - r.top, 375);
  EXPECT_EQ(api_->LibraryEntry_StopJob(&entry), 1);  // a sheet without a job may close

  // A default profile, as DiscWright makes one (same compiler, same layout).
  const MediaProfile local;
  EXPECT_EQ(local.sameAs(*profile), 1);
  api_->LibraryEntry_ReadRange(&entry, profile, "Z:\\nothing.rsp", 1);
  api_->DiscWright_DeleteProfile(profile);

  api_->LibraryEntry_Destruct(&entry);
  EXPECT_EQ(entry.opaque, nullptr);
  EXPECT_FALSE(IsWindow(sheet));
  api_->LibraryEntry_Destruct(&entry);  // a second destruction finds nothing to do
  DestroyWindow(host);
}

TEST_F(EntryObjectTest, EveryExportAcceptsMissingStorageAndArguments) {
  LibraryEntry empty = {nullptr};
  for (LibraryEntry* self : {static_cast<LibraryEntry*>(nullptr), &empty}) {
    SCOPED_TRACE(self ? "unconstructed storage" : "NULL storage");
    api_->LibraryEntry_Destruct(self);
    EXPECT_EQ(api_->LibraryEntry_Open(self, nullptr, SW_SHOW, nullptr, nullptr), 0);
    EXPECT_EQ(api_->LibraryEntry_SendToSheet(self, WM_NULL, 0, 0), 0);
    api_->LibraryEntry_PlaceSheet(self, nullptr, 0, 0, 10, 10, 0);
    api_->LibraryEntry_ShowSheet(self, SW_HIDE);
    EXPECT_EQ(api_->LibraryEntry_IsSheetVisible(self), 0);
    api_->LibraryEntry_SetHostWindow(self, nullptr);
    EXPECT_EQ(api_->LibraryEntry_IsJobRunning(self), 0);
    EXPECT_EQ(api_->LibraryEntry_StopJob(self), 1);
    EXPECT_EQ(api_->LibraryEntry_ExportProject(self, nullptr), 0);
    EXPECT_EQ(api_->LibraryEntry_ExportProjectTo(self, nullptr, nullptr), 0);
    EXPECT_EQ(api_->LibraryEntry_ApplyProfile(self, nullptr), 0);
    api_->LibraryEntry_ReadRange(self, nullptr, nullptr, 0);
    EXPECT_EQ(api_->LibraryEntry_GetSheet(self), nullptr);
  }
  api_->LibraryEntry_Construct(nullptr);
  api_->DiscWright_DeleteProfile(nullptr);

  LibraryEntry entry;
  api_->LibraryEntry_Construct(&entry);
  ASSERT_NE(entry.opaque, nullptr);
  EXPECT_EQ(api_->LibraryEntry_ApplyProfile(&entry, nullptr), 0);
  EXPECT_EQ(api_->LibraryEntry_ExportProjectTo(&entry, nullptr, nullptr), 0);
  api_->LibraryEntry_ReadRange(&entry, nullptr, nullptr, 1);
  api_->LibraryEntry_Destruct(&entry);
}

TEST_F(EntryObjectTest, SeveralEntryObjectsLiveSideBySide) {
  LibraryEntry first, second;
  api_->LibraryEntry_Construct(&first);
  api_->LibraryEntry_Construct(&second);
  ASSERT_NE(first.opaque, nullptr);
  ASSERT_NE(second.opaque, nullptr);
  EXPECT_NE(first.opaque, second.opaque);
  api_->LibraryEntry_Destruct(&first);
  // The library stays up for the second one.
  EXPECT_EQ(api_->LibraryEntry_StopJob(&second), 1);
  EXPECT_EQ(api_->LibraryEntry_GetSheet(&second), nullptr);
  api_->LibraryEntry_Destruct(&second);
  LibraryEntry third;
  api_->LibraryEntry_Construct(&third);  // and starts again after the last went
  EXPECT_NE(third.opaque, nullptr);
  api_->LibraryEntry_Destruct(&third);
}

struct ProcessCounts {
  DWORD handles = 0;     // kernel handles, as the system counts them
  DWORD liveHandles = 0; // kernel handle values that answer GetHandleInformation
  DWORD gdi = 0;
  DWORD user = 0;
  int windows = 0;       // top-level windows of this thread
};

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Wine answers GetProcessHandleCount with 0, so the handle values are also probed: a
// handle that leaks stays valid. Kernel handles are multiples of 4.
ProcessCounts Counts() {
  ProcessCounts counts;
  GetProcessHandleCount(GetCurrentProcess(), &counts.handles);
  for (UINT_PTR value = 4; value < 0x8000; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++counts.liveHandles;
  }
  counts.gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  counts.user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&counts.windows));
  return counts;
}

// One editor session: load, bind, an entry object driven a little, destruct, unload.
void Session(HWND host) {
  DiscWrightLibrary library;
  ASSERT_TRUE(library.Load(DllPath()));
  const reelsmith::DiscWrightExports& api = library.Api();
  LibraryEntry entry;
  api.LibraryEntry_Construct(&entry);
  ASSERT_NE(entry.opaque, nullptr);
  api.LibraryEntry_SetHostWindow(&entry, host);
  const POINT position = {0, 0};
  api.LibraryEntry_Open(&entry, host, SW_SHOW, &position, nullptr);
  MediaProfile* profile = api.DiscWright_NewProfile();
  api.DiscWright_DeleteProfile(profile);
  api.LibraryEntry_StopJob(&entry);
  api.LibraryEntry_Destruct(&entry);
  library.Unload();
  ASSERT_EQ(GetModuleHandleA("DiscWright.dll"), nullptr) << "the library stayed loaded";
}

TEST(EntryCyclesTest, AHundredLoadStartUnloadCyclesLeaveTheProcessAsTheyFoundIt) {
  // Each cycle also loads and saves the library's configuration there.
  const ScratchSettings settings;
  // The editor has the common dialogs loaded for its whole life, as this process now does:
  // otherwise they come and go with the library, and Wine's print spooler, which comes
  // with them, leaves a mutex behind each time it goes.
  const HMODULE dialogs = LoadLibraryA("comdlg32.dll");
  ASSERT_NE(dialogs, nullptr);
  HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  // First-time work of the process (atoms, Wine's own caches; Wine starts its OLE
  // services during the second session, for good).
  for (int warmUp = 0; warmUp < 2; ++warmUp) Session(host);
  const ProcessCounts before = Counts();
  EXPECT_GT(before.liveHandles, 0u);
  for (int cycle = 0; cycle < 100; ++cycle) {
    Session(host);
    if (HasFatalFailure()) return;
  }
  const ProcessCounts after = Counts();
  EXPECT_FALSE(testsupport::FileBytes(settings / "DiscWright.cfg").empty());
  EXPECT_EQ(after.handles, before.handles);
  EXPECT_EQ(after.liveHandles, before.liveHandles);
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
  EXPECT_EQ(after.windows, before.windows);
  std::printf("counts before and after 100 cycles: handles %lu/%lu, live handle values %lu/%lu, "
              "GDI %lu/%lu, USER %lu/%lu, windows %d/%d\n",
              before.handles, after.handles, before.liveHandles, after.liveHandles, before.gdi,
              after.gdi, before.user, after.user, before.windows, after.windows);
  DestroyWindow(host);
  FreeLibrary(dialogs);
}

}  // namespace
