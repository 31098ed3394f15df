/*
 * Lets the sheet drive its output page through free functions that tolerate a null page, so
 * callers need only a forward declaration of OutputPage. MakeOutputPage returns the owner and also
 * hands out a plain pointer to the same object; the other page functions take that pointer, which
 * must not be used once the owner is gone. The estimate services stand apart from any page: they
 * are registered once for the process.
 */
#include "discwright/sheet/SheetOutput_win.h"

#include <windows.h>

#include "discwright/host/UiKit.h"
#include "discwright/pages/OutputPage.h"
#include "discwright/pages/SkinnedPage.h"
#include "discwright/profile/LibraryWriterParts.h"
#include "discwright/profile/WriteJob.h"

namespace dw {
namespace {

// The kit as the estimates need it: settings and free space; they ask nothing.
class EstimateHost final : public writejob::WriteHost {
 public:
  intptr_t setting(int number) override { return kit::Setting(number); }
  int64_t freeSpace(const char* path) override { return kit::FreeSpace(path); }
  int testFolder(const char* path) override { return kit::TestFolder(path); }
  // From here on the answers are fixed, so an estimate can neither change the disk nor show a
  // question: asking counts as cancelled.
  bool createFolder(const char* path) override { return false; }
  int fileState(const char* path) override { return 0; }
  int ask(int, FormatArgs, unsigned) override { return writejob::kAnswerCancel; }
  int fileInUse(const char*, char*, size_t) override { return 0; }
  bool pickOtherFile(const char*, char*, size_t) override { return false; }
  bool removeFile(const char*) override { return false; }
};

}  // namespace

std::unique_ptr<SkinnedPage> MakeOutputPage(MediaProfile* profile, AppearanceRecord* appearance,
                                            OutputPage** page) {
  // Both pointers are needed for the full constructor; with only one of them the page is made
  // without either.
  std::unique_ptr<OutputPage> made = profile && appearance ? std::make_unique<OutputPage>(*profile, *appearance)
                                                           : std::make_unique<OutputPage>();
  if (page) *page = made.get();
  return made;
}

void OutputRefresh(OutputPage* page) {
  if (page) page->Refresh();
}
bool OutputPageCanStart(const OutputPage* page) { return page && page->CanStart(); }
bool OutputPageBusy(const OutputPage* page) { return page && page->IsBusy(); }
void OutputPageStart(OutputPage* page) {
  if (page && page->Hwnd()) page->StartCommand();
}
// Without a page there is no job to ask about, so 1 lets the sheet close.
int OutputPageAskStop(OutputPage* page) { return page ? page->AskStop() : 1; }
void OutputPageStopAndJoin(OutputPage* page) {
  if (page) page->StopAndJoin(true);
}

void RegisterEstimateServices() {
  // Process-wide and trivially kept: they hold no state of their own.
  static LibraryWriterParts parts;
  // Static because the addresses passed on must stay valid after this function returns.
  static EstimateHost host;
  writejob::SetEstimateServices(&parts, &host);
}

}  // namespace dw
