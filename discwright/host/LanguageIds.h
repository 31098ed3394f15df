// Ids of the language module's texts that DiscWright shows (RsLang.dll carries our
// English texts for every one). Grows with each window; kDiscWrightTextIds lists them
// all so a test can check that each resolves.
#pragma once

namespace text {

// Titles that cannot be opened or written.
constexpr int kSourceNotOpened = 43344;    // format: the source's path (%s)
constexpr int kWriteNoStream = 43350;      // write job error 1
constexpr int kWriteCannotCreate = 43351;  // write job error 2
constexpr int kWriteCannotEncode = 43352;  // write job error 3
constexpr int kWriteReadError = 43353;     // write job error 4
constexpr int kWriteFailed = 43354;        // any other write job error
constexpr int kOutputPathInvalid = 43356;  // format: the output path (%s)
constexpr int kBatchSummary = 43381;       // format: checked titles (%d), converted (%d)
constexpr int kBatchAllDone = 43383;
constexpr int kValueOutOfRange = 43385;    // format: name (%s), typed, min, max, used (%d)
constexpr int kSourceGone = 44406;         // format: the source's path (%s)

// The write job: output path, free space, stop.
constexpr int kStopQuestion = 43346;         // the stop question's line under the path
constexpr int kMakeFolder = 43355;           // format: the folder (%s)
constexpr int kStopTitle = 43364;            // the stop question's first line
constexpr int kOverwrite = 43373;            // format: the output path (%s)
constexpr int kFileInUseEditor = 43384;      // format: the output path (%s)
constexpr int kFileInUseTitle = 43392;       // format: the output path (%s)
constexpr int kNoOutputPath = 43394;
constexpr int kOutputPathRefused = 43395;    // format: the output path (%s)
constexpr int kReadOnlyOutput = 44402;       // format: the output path (%s)
constexpr int kFolderUnusable = 44403;       // format: the folder (%s)
constexpr int kLowSpace = 44407;             // format: needed, free (%d MB)
constexpr int kBadExtension = 50015;
constexpr int kNoSourceFound = 50025;
constexpr int kConvertTheRest = 50026;

constexpr int kDiscWrightTextIds[] = {
    kSourceNotOpened, kWriteNoStream, kWriteCannotCreate, kWriteCannotEncode,
    kWriteReadError,  kWriteFailed,   kOutputPathInvalid, kBatchSummary,
    kBatchAllDone,    kValueOutOfRange, kSourceGone,      kBadExtension,
    kNoSourceFound,   kConvertTheRest,
    kStopQuestion,    kMakeFolder,    kStopTitle,       kOverwrite,
    kFileInUseEditor, kFileInUseTitle, kNoOutputPath,   kOutputPathRefused,
    kReadOnlyOutput,  kFolderUnusable, kLowSpace,
};

// The title list pane: column heads, font, context menu, toolbar tips (46010 to 46021).
constexpr int kTitleListTextIds[] = {
    43369, 43370, 45021, 46000, 46002, 46003, 46010, 46011, 46012, 46013, 46014,
    46015, 46016, 46017, 46018, 46019, 46020, 46021, 50068, 50069, 50070,
};

// The authoring sheet: the title list's caption and fold button, the output-folder probe.
constexpr int kTitleListCaption = 43368;
constexpr int kNoOutputFolder = 44408;
constexpr int kSheetTextIds[] = {kTitleListCaption, kNoOutputFolder, 44406, 43344, 43356};

// The output page: status, buttons, stream-mode names (44390 to 44398), batch problems.
constexpr int kOutputPageTextIds[] = {
    43340, 43341, 43342, 43343, 43363, 43374, 43375, 43376, 43377, 43378, 43379,
    43380, 44390, 44391, 44392, 44393, 44394, 44395, 44396, 44397, 44398, 50001,
    50045, 50046, 50047, 50048, 50049, 50050, 50051,
};

}  // namespace text
