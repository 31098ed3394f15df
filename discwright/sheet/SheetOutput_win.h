// The sheet's few calls into its output page, in one place: making the page, whether it
// can start and whether its job runs, starting, the stop question, and the stop-and-join
// of a sheet that goes while its job writes. Also the estimate services the sheet registers.
#pragma once

#include <memory>

class MediaProfile;

namespace dw {

class AppearanceRecord;
class OutputPage;
class SkinnedPage;

// The output page for the profile; *page points at it (null when there is none).
std::unique_ptr<SkinnedPage> MakeOutputPage(MediaProfile* profile, AppearanceRecord* appearance,
                                            OutputPage** page);
void OutputRefresh(OutputPage* page);
bool OutputPageCanStart(const OutputPage* page);
bool OutputPageBusy(const OutputPage* page);
// Presses the page's start button.
void OutputPageStart(OutputPage* page);
// 1 may close, 0 cancelled.
int OutputPageAskStop(OutputPage* page);
// Stops the job without a question (its file deleted) and joins the worker.
void OutputPageStopAndJoin(OutputPage* page);

// MediaProfile::sizeEstimate uses the library's writer parts from the first sheet on.
void RegisterEstimateServices();

}  // namespace dw
