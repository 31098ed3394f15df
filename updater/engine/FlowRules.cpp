#include "updater/engine/FlowRules.h"

namespace patchling {

int32_t CheckResultCode(bool fetched, int32_t runResult, ManifestVerdict verdict,
                        size_t offered) {
  if (!fetched) {
    // A run stopped or timed out by the window carries its reason; none means failed.
    if (runResult <= kResultNothingToDo || runResult > kResultCannotSave) return kResultFailed;
    return runResult;
  }
  switch (verdict) {
    case ManifestVerdict::NotFramed:
      return kResultNothingToDo;  // not a manifest of this flavour: no error
    case ManifestVerdict::Refused:
      return kResultFailed;
    case ManifestVerdict::Read:
      break;
  }
  return offered == 0 ? kResultNothingToDo : kResultDone;
}

FlowState StateAfterCheck(int32_t code) {
  if (code == kResultDone) return FlowState::UpdateAvailable;
  if (code == kResultNothingToDo) return FlowState::UpToDate;
  return FlowState::Retry;
}

FlowState StateAfterDownload(int32_t code) {
  return code == kResultDone ? FlowState::Staged : FlowState::UpdateAvailable;
}

bool QuietCheckEnds(FlowState state) { return state != FlowState::UpdateAvailable; }

}  // namespace patchling
