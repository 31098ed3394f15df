// The decisions of the check-and-download flow that need no window and no system:
// what a check adds up to, and which state the window shows after each step.
//
//   state             button 1              hint line        entered by
//   checking          disabled, unchanged   unchanged        the first check, Retry
//   update available  enabled, "Download"   124 (126)        a check that found files
//                                                            (a failed download)
//   downloading       enabled, "Abort"      speed line       Download
//   staged            disabled, "Download"  empty            a complete download, or the
//                                                            completion marker at start
//   up to date        disabled, "Check"     unchanged        a check that found nothing
//   retry             enabled, "Retry"      125              a failed or stopped check
#pragma once

#include <cstddef>
#include <cstdint>

#include "updater/transfer/ResultCodes.h"

namespace patchling {

// What reading the manifest found.
enum class ManifestVerdict {
  Read,       // entries (possibly none) are in the job, notes are set when there are any
  NotFramed,  // not a manifest of this flavour: treated as "nothing to download"
  Refused,    // a signature is required and missing or wrong, or an entry lacks its
              // SHA-256 digest; or an entry names a file that the installer would
              // refuse (an unsafe or too long name, a folder, a file where a folder must
              // go) or has a Size that cannot be downloaded (0, negative, above 1 GiB,
              // or past the 32-bit total): the check fails (result 4), nothing offered
};

enum class FlowState { Checking, UpdateAvailable, Downloading, Staged, UpToDate, Retry };

// The ticks of the progress timer (100 ms each) a check may take before it counts as
// "cannot connect"; also the progress range of a check.
constexpr int kCheckTimeoutTicks = 200;

// The result of a check: `fetched` says whether the manifest run ended done (its
// result is then 0; otherwise `runResult` is the run's code), `verdict` what reading
// the manifest found and `offered` how many entries it offers. 0 when files are
// offered, 1 when nothing is to be done, else the failing code (2 to 5): a run that
// ended without giving a reason has failed (4).
int32_t CheckResultCode(bool fetched, int32_t runResult, ManifestVerdict verdict,
                        size_t offered);

// The state after a check with that result code.
FlowState StateAfterCheck(int32_t code);
// The state after a download with that result code: staged when it is done, else
// the update is offered again.
FlowState StateAfterDownload(int32_t code);
// Whether a quiet check's window ends in that state instead of showing itself: it is
// shown only when there is something to download.
bool QuietCheckEnds(FlowState state);

}  // namespace patchling
