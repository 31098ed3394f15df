// The time services and the test hooks that reset the kit.
#include <windows.h>

#include "discwright/host/UiKit.h"
#include "editor/kit/KitState_win.h"
#include "editor/kit/TimeCode.h"
#include "editor/kit/kit_test.h"

namespace kit {

// Adds no checks of its own: buf, cap and the result pass straight through, so what counts as a
// valid rate or option is decided in FormatTimeCode.
bool TimeCodeText(double seconds, double rate, int rateOption, char* buf, size_t cap) {
  return rskit::FormatTimeCode(seconds, rate, rateOption, buf, cap);
}

bool TimeCodeSeconds(const char* text, double rate, int rateOption, double* seconds) {
  return rskit::ParseTimeCode(text, rate, rateOption, seconds);
}

bool RemainingTime(double elapsed, int32_t progress, char* buf, size_t cap) {
  return rskit::FormatRemainingTime(elapsed, progress, buf, cap);
}

}  // namespace kit

extern "C" {

// Runs both setters again with null, so a test that wants its own settings folder or language
// module must set it after this call, not before.
KIT_TEST_API void __cdecl KitTest_Reset(void) {
  rskit::ResetMessageBoxes();
  rskit::ResetModal();
  rskit::ResetHelp();
  rskit::SetSettingsFolder(nullptr);
  rskit::SetLanguageModulePath(nullptr);
}

KIT_TEST_API void __cdecl KitTest_SetSettingsFolder(const char* folder) {
  rskit::SetSettingsFolder(folder);
}

KIT_TEST_API void __cdecl KitTest_SetLanguageModule(const char* path) {
  rskit::SetLanguageModulePath(path);
}

}  // extern "C"
