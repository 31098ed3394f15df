// Entry point of the Windows test executable: the controls the windows under test
// use are registered once, as Patchling's start-up does.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  LoadLibraryA("RICHED32.DLL");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
