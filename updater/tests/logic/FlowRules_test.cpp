// The flow's decisions without a window: what a check adds up to and which state
// follows each step.
#include "updater/engine/FlowRules.h"

#include <gtest/gtest.h>

using namespace patchling;

namespace {

TEST(FlowRules, CheckResultFollowsTheRunTheVerdictAndWhatIsOffered) {
  const struct {
    bool fetched;
    int32_t runResult;
    ManifestVerdict verdict;
    size_t offered;
    int32_t code;
  } cases[] = {
      {true, kResultDone, ManifestVerdict::Read, 3, kResultDone},
      {true, kResultDone, ManifestVerdict::Read, 0, kResultNothingToDo},
      {true, kResultDone, ManifestVerdict::NotFramed, 0, kResultNothingToDo},
      {true, kResultDone, ManifestVerdict::Refused, 0, kResultFailed},
      {true, kResultDone, ManifestVerdict::Refused, 2, kResultFailed},
      {false, kResultStopped, ManifestVerdict::Read, 0, kResultStopped},
      {false, kResultUnreachable, ManifestVerdict::Read, 0, kResultUnreachable},
      {false, kResultFailed, ManifestVerdict::Read, 0, kResultFailed},
      {false, kResultCannotSave, ManifestVerdict::Read, 0, kResultCannotSave},
      // A run that ended without a reason, or with one a run never gives, failed.
      {false, kResultDone, ManifestVerdict::Read, 5, kResultFailed},
      {false, kResultNothingToDo, ManifestVerdict::Read, 0, kResultFailed},
      {false, 77, ManifestVerdict::Read, 0, kResultFailed},
      {false, -1, ManifestVerdict::NotFramed, 0, kResultFailed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckResultCode(c.fetched, c.runResult, c.verdict, c.offered), c.code)
        << "fetched " << c.fetched << ", run " << c.runResult << ", verdict "
        << static_cast<int>(c.verdict) << ", offered " << c.offered;
  }
}

TEST(FlowRules, StatesAfterEachStepAndWhenAQuietCheckEnds) {
  const struct {
    int32_t code;
    FlowState afterCheck;
    FlowState afterDownload;
  } cases[] = {
      {kResultDone, FlowState::UpdateAvailable, FlowState::Staged},
      {kResultNothingToDo, FlowState::UpToDate, FlowState::UpdateAvailable},
      {kResultStopped, FlowState::Retry, FlowState::UpdateAvailable},
      {kResultUnreachable, FlowState::Retry, FlowState::UpdateAvailable},
      {kResultFailed, FlowState::Retry, FlowState::UpdateAvailable},
      {kResultCannotSave, FlowState::Retry, FlowState::UpdateAvailable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StateAfterCheck(c.code), c.afterCheck) << c.code;
    EXPECT_EQ(StateAfterDownload(c.code), c.afterDownload) << c.code;
    // A quiet check shows its window only when there is something to download.
    EXPECT_EQ(QuietCheckEnds(StateAfterCheck(c.code)), c.code != kResultDone) << c.code;
  }
}

}  // namespace
