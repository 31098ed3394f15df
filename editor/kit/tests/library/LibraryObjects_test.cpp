// Loading and freeing the libraries leaves nothing behind: the kit (through a module
// that imports it and uses every part of it) and DiscWright.dll (through its exports, as
// the editor binds them) are loaded, used and freed several times; each is really gone
// after FreeLibrary, and the process's GDI and USER object counts end where they started.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "discwright/entry/DiscWrightApi.h"
#include "testing/support/GuiObjects_win.h"
#include "testing/support/ScratchFolder_win.h"

namespace {

constexpr int kCycles = 5;

using RunFn = int(__cdecl*)(HWND);
using SetFolderFn = void(__cdecl*)(const char*);
using ScriptFn = void(__cdecl*)(int);

template <typename F>
F Proc(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class LibraryObjectsTest : public testing::Test {
protected:
  void SetUp() override {
    // The common controls stay loaded by the test program itself, so that their classes
    // do not come and go with the kit.
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&init);
    parent_ = CreateWindowExA(0, "STATIC", "libraries", WS_POPUP | WS_VISIBLE, 40, 40, 420, 120, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override { DestroyWindow(parent_); }

  // The kit loaded with the module that imports it, pointed at a scratch settings folder.
  static void PointKitAtScratch(const testsupport::ScratchFolder& settings) {
    HMODULE kit = GetModuleHandleA("RsKit.dll");
    if (!kit) return;
    if (auto set = Proc<SetFolderFn>(kit, "KitTest_SetSettingsFolder")) set(settings.Path().c_str());
    if (auto script = Proc<ScriptFn>(kit, "KitTest_ScriptMessageBoxes")) script(1);
  }

  testsupport::ScratchFolder settings_;
  HWND parent_ = nullptr;
};

TEST_F(LibraryObjectsTest, KitLoadedUsedAndFreed) {
  ASSERT_EQ(GetModuleHandleA("RsKit.dll"), nullptr) << "this program must not import the kit";
  auto cycle = [&]() -> int {
    HMODULE exerciser = LoadLibraryA("KitExerciser.dll");
    if (!exerciser) return -1;
    PointKitAtScratch(settings_);
    auto run = Proc<RunFn>(exerciser, "KitExerciser_Run");
    const int made = run ? run(parent_) : -1;
    FreeLibrary(exerciser);
    if (GetModuleHandleA("KitExerciser.dll") || GetModuleHandleA("RsKit.dll")) return -2;
    return made;
  };
  const int made = cycle();
  ASSERT_GE(made, 6) << "scroll bar, image button, check, radio, progress and tab at least";
  const testsupport::GuiObjectCounts before = testsupport::CountGuiObjects();
  for (int i = 0; i < kCycles; ++i) ASSERT_EQ(cycle(), made) << "cycle " << i;
  const testsupport::GuiObjectCounts after = testsupport::CountGuiObjects();
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

TEST_F(LibraryObjectsTest, DiscWrightLoadedUsedAndFreed) {
  auto cycle = [&]() -> bool {
    HMODULE library = LoadLibraryA("DiscWright.dll");
    if (!library) return false;
    PointKitAtScratch(settings_);
    auto construct = Proc<PFN_LibraryEntry_Construct>(library, "LibraryEntry_Construct");
    auto destruct = Proc<PFN_LibraryEntry_Destruct>(library, "LibraryEntry_Destruct");
    auto open = Proc<PFN_LibraryEntry_Open>(library, "LibraryEntry_Open");
    auto show = Proc<PFN_LibraryEntry_ShowSheet>(library, "LibraryEntry_ShowSheet");
    auto newProfile = Proc<PFN_DiscWright_NewProfile>(library, "DiscWright_NewProfile");
    auto deleteProfile = Proc<PFN_DiscWright_DeleteProfile>(library, "DiscWright_DeleteProfile");
    const bool bound = construct && destruct && open && show && newProfile && deleteProfile;
    if (bound) {
      LibraryEntry entry = {};
      construct(&entry);
      MediaProfile* profile = newProfile();
      open(&entry, parent_, SW_SHOWNA, nullptr, nullptr);
      show(&entry, SW_HIDE);
      deleteProfile(profile);
      destruct(&entry);
    }
    FreeLibrary(library);
    return bound && !GetModuleHandleA("DiscWright.dll") && !GetModuleHandleA("RsKit.dll");
  };
  ASSERT_TRUE(cycle());
  const testsupport::GuiObjectCounts before = testsupport::CountGuiObjects();
  for (int i = 0; i < kCycles; ++i) ASSERT_TRUE(cycle()) << "cycle " << i;
  const testsupport::GuiObjectCounts after = testsupport::CountGuiObjects();
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

}  // namespace
