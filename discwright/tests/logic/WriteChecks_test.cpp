// The checks before writing (output path, folder, existing file, free space, WAV
// extension) and the size estimate of a title.

#include <gtest/gtest.h>

#include "discwright/host/LanguageIds.h"
#include "discwright/profile/OutputChecks.h"
#include "WriteJobFakes.h"

namespace {

using writejob::kAnswerNo;
using writejob::kAnswerYes;

// A path must start with a drive letter, colon and backslash or with the two backslashes of a
// network share. After that start, a second colon, a doubled backslash, a wildcard or a control
// character makes it invalid.
TEST(OutputPathForm, Table) {
  struct Case {
    const char* path;
    bool valid;
  } const cases[] = {
      {"C:\\a.mpg", true},
      {"z:\\out\\title.mpg", true},
      {"\\\\server\\share\\t.mpg", true},
      {"C:\\", false},                 // too short
      {":\\abc.mpg", false},
      {"out\\title.mpg", false},       // relative
      {"C:title.mpg", false},
      {"C:\\out\\\\title.mpg", false}, // doubled backslash
      {"C:\\out\\ti?le.mpg", false},
      {"C:\\out\\ti*le.mpg", false},
      {"C:\\out\\<t>.mpg", false},
      {"C:\\out\\t|.mpg", false},
      {"C:\\out\\\"t\".mpg", false},
      {"C:\\out\\a:b.mpg", false},
      {"C:\\out\\t\x01.mpg", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(writejob::IsValidOutputPath(c.path), c.valid) << c.path;
  EXPECT_FALSE(writejob::IsValidOutputPath(nullptr));
  // 3 + 256 = 259 characters are the longest allowed, which with the closing NUL fills a buffer of
  // 260 bytes.
  std::string longPath = "C:\\" + std::string(256, 'a');  // 259 characters
  EXPECT_TRUE(writejob::IsValidOutputPath(longPath.c_str()));
  longPath += "a";
  EXPECT_FALSE(writejob::IsValidOutputPath(longPath.c_str()));
}

// Each row scripts the host's answers and checks which questions were asked, in order. A file
// state of 0 means absent, 1 present and 2 read-only; a folder state of 1 means present, 2 that it
// can be made and 0 that it can't be used. An in-use file leads to an offer to pick another, which
// replaces the question about overwriting. That holds when the host's reply names the same path;
// with echo off the reply is about another file and is ignored.
TEST(OutputPathCheck, Table) {
  struct Case {
    const char* what;
    const char* path;
    int fileState;    // of the path
    int folderState;  // of Z:\out
    int inUse;
    bool echo;
    std::vector<int> answers;
    std::vector<std::string> picks;
    bool forSecond;
    int result;
    std::vector<int> asked;
    const char* newPath;
    bool created;
  } const cases[] = {
      {"empty", "", 0, 1, 0, true, {}, {}, false, 0, {text::kNoOutputPath}, "", false},
      {"refused", "Z:\\out\\a?.mpg", 0, 1, 0, true, {}, {}, false, 0,
       {text::kOutputPathRefused}, "", false},
      {"second equals first", "Z:\\out\\cur.mpg", 1, 1, 0, true, {}, {}, true, 1, {}, "", false},
      {"new file, folder there", "Z:\\out\\a.mpg", 0, 1, 0, true, {}, {}, false, 1, {}, "", false},
      {"folder made on yes", "Z:\\out\\a.mpg", 0, 2, 0, true, {kAnswerYes}, {}, false, 1,
       {text::kMakeFolder}, "", true},
      {"folder not made on no", "Z:\\out\\a.mpg", 0, 2, 0, true, {kAnswerNo}, {}, false, 0,
       {text::kMakeFolder}, "", false},
      {"folder unusable", "Z:\\out\\a.mpg", 0, 0, 0, true, {}, {}, false, 0,
       {text::kFolderUnusable}, "", false},
      {"read-only", "Z:\\out\\a.mpg", 2, 1, 0, true, {}, {}, false, 0,
       {text::kReadOnlyOutput}, "", false},
      {"replace: yes", "Z:\\out\\a.mpg", 1, 1, 0, true, {kAnswerYes}, {}, false, 1,
       {text::kOverwrite}, "", false},
      {"replace: no", "Z:\\out\\a.mpg", 1, 1, 0, true, {kAnswerNo}, {}, false, 0,
       {text::kOverwrite}, "", false},
      {"editor answers for another path", "Z:\\out\\a.mpg", 1, 1, 1, false, {kAnswerYes}, {},
       false, 1, {text::kOverwrite}, "", false},
      {"in the list, pick another", "Z:\\out\\a.mpg", 1, 1, 1, true, {kAnswerYes},
       {"Z:\\out\\a.mpg", "Z:\\out\\b.mpg"}, false, 1, {text::kFileInUseTitle}, "Z:\\out\\b.mpg",
       false},
      {"in the editor, cancel the pick", "Z:\\out\\a.mpg", 1, 1, 2, true, {kAnswerYes}, {}, false,
       0, {text::kFileInUseEditor}, "", false},
      {"in use, no", "Z:\\out\\a.mpg", 1, 1, 2, true, {kAnswerNo}, {}, false, 0,
       {text::kFileInUseEditor}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::Host host;
    host.files[c.path] = c.fileState;
    host.folders["Z:\\out"] = c.folderState;
    host.inUse = c.inUse;
    host.echoPath = c.echo;
    host.answers.assign(c.answers.begin(), c.answers.end());
    host.picks.assign(c.picks.begin(), c.picks.end());
    // Starts with text in it, so a row that expects an empty string shows that the function clears
    // the buffer even when no other path was picked.
    char newPath[260] = "junk";
    EXPECT_EQ(writejob::validateOutputPath(host, c.path, "Z:\\out\\cur.mpg", newPath,
                                           sizeof newPath, c.forSecond),
              c.result);
    // The whole list is compared, so a question too many fails as well as a missing one. When the
    // same busy file is picked again, the picker comes back but the question isn't repeated.
    EXPECT_EQ(host.asked, c.asked);
    EXPECT_STREQ(newPath, c.newPath);
    EXPECT_EQ(!host.created.empty(), c.created);
    EXPECT_TRUE(host.answers.empty()) << "a scripted answer was not asked for";
  }
}

// The path is cut at its last separator, of either kind, and the separator goes too, so a file in
// the root gives "Z:" without a backslash. A path with nothing before the separator has no folder
// and fails.
TEST(FolderOfPath, Table) {
  struct Case {
    const char* path;
    bool ok;
    const char* folder;
  } const cases[] = {{"Z:\\out\\a.mpg", true, "Z:\\out"},
                     {"Z:\\a.mpg", true, "Z:"},
                     {"a.mpg", false, ""},
                     {"\\a.mpg", false, ""},
                     {"/tmp/x/a.mpg", true, "/tmp/x"}};
  for (const Case& c : cases) {
    char out[260] = "junk";
    EXPECT_EQ(writejob::FolderOfPath(c.path, out, sizeof out), c.ok) << c.path;
    EXPECT_STREQ(out, c.folder);
  }
  // "Z:\long" needs 8 bytes with its NUL. A buffer too small for it is emptied, because a
  // shortened folder could name a different place.
  char tiny[4];
  EXPECT_FALSE(writejob::FolderOfPath("Z:\\long\\a.mpg", tiny, sizeof tiny));
  EXPECT_STREQ(tiny, "");
}

// The user is asked when the estimate is larger than the free space, and the answer decides. A
// free space of -1, an estimate of 0 or a network path passes without a question. The sizes need
// 64 bits: 6 GiB cut down to 32 bits would read as 2 GiB.
TEST(FreeSpace, SixtyFourBitComparisonAndTheQuestion) {
  constexpr int64_t GiB = int64_t{1} << 30;
  struct Case {
    const char* path;
    int64_t free;
    double estimate;
    std::vector<int> answers;
    bool allows;
    bool asked;
  } const cases[] = {
      {"Z:\\o.mpg", 6 * GiB, 5.0 * GiB, {}, true, false},  // beyond 32 bits on both sides
      {"Z:\\o.mpg", 5 * GiB, 6.0 * GiB, {kAnswerNo}, false, true},
      {"Z:\\o.mpg", 5 * GiB, 6.0 * GiB, {kAnswerYes}, true, true},
      {"Z:\\o.mpg", 4 * GiB + 1, 4.0 * GiB, {}, true, false},
      {"Z:\\o.mpg", -1, 6.0 * GiB, {}, true, false},          // unknown
      {"\\\\srv\\s\\o.mpg", 10, 6.0 * GiB, {}, true, false},  // network paths are not checked
      {"Z:\\o.mpg", 10, 0, {}, true, false},                  // no estimate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    fakes::Host host;
    host.free = c.free;
    host.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(writejob::freeSpaceAllows(host, c.path, c.estimate), c.allows);
    EXPECT_EQ(!host.asked.empty(), c.asked);
    // The first question may be read just where one was expected, since the list is empty in the
    // other rows.
    if (c.asked) {
      EXPECT_EQ(host.asked[0], text::kLowSpace);
    }
  }
}

// The return value tells whether the path already ended in .wav, in any case, and then the path is
// copied unchanged. Otherwise the extension is replaced or added. The dot in the folder "o.d"
// isn't taken for an extension, and .wave has to be replaced although it begins with .wav.
TEST(WavExtension, Table) {
  struct Case {
    const char* path;
    bool already;
    const char* out;
  } const cases[] = {{"Z:\\o\\a.wav", true, "Z:\\o\\a.wav"},
                     {"Z:\\o\\a.WAV", true, "Z:\\o\\a.WAV"},
                     {"Z:\\o\\a.mpg", false, "Z:\\o\\a.wav"},
                     {"Z:\\o.d\\a", false, "Z:\\o.d\\a.wav"},
                     {"Z:\\o\\a.wave", false, "Z:\\o\\a.wav"}};
  for (const Case& c : cases) {
    char out[260];
    EXPECT_EQ(writejob::wavExtensionFor(c.path, out, sizeof out), c.already) << c.path;
    EXPECT_STREQ(out, c.out);
  }
}

TEST(SizeEstimate, RangesAndStreams) {
  // Video 700,000 B/s, audio 28,000 B/s, each extra stream 24,000 B/s; a 10 s title.
  struct Case {
    // The columns from and to are the range used for the estimate. A selection of 2 to 6 gives 4 s
    // × 728,000 = 2,912,000 bytes; marks at 8 and 12 are cut to 8 and 10, so 2 s give 1,456,000.
    // Two extra streams add 2 × 24,000 × 10 = 480,000 to the full 7,280,000, in mode 8 with
    // setting 527 on.
    const char* what;
    int32_t mode;
    double selStart, selEnd, markStart, markEnd;
    int32_t audioTracks;
    intptr_t setting527;
    double from, to;
    double full, sel;
  } const cases[] = {
      {"whole title", 6, 0, 0, 0, 0, 0, 1, 0, 10, 7280000, 7280000},
      {"selection", 6, 2, 6, 0, 0, 0, 1, 2, 6, 7280000, 2912000},
      {"selection reaching the end is not one", 6, 2, 10, 0, 0, 0, 1, 0, 10, 7280000, 7280000},
      {"marks win over the selection", 6, 2, 6, 1, 4, 0, 1, 1, 4, 7280000, 2184000},
      {"marks past the end are cut", 6, 0, 0, 8, 12, 0, 1, 8, 10, 7280000, 1456000},
      {"video only", 3, 0, 0, 0, 0, 0, 1, 0, 10, 7000000, 7000000},
      {"audio only", 1, 0, 0, 0, 0, 0, 1, 0, 10, 280000, 280000},
      // Streams 2 and 3 of three.
      {"extra streams", 8, 0, 0, 0, 0, 3, 1, 0, 10, 7760000, 7760000},
      {"extra streams, setting off", 8, 0, 0, 0, 0, 3, 0, 0, 10, 7280000, 7280000},
      {"extra streams, not in mode 4", 4, 0, 0, 0, 0, 3, 1, 0, 10, 7280000, 7280000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::Parts parts;
    fakes::Host host;
    host.settings[527] = c.setting527;
    // Three streams are offered in all, the main one and the two whose formats are listed next.
    parts.offeredStreams = 3;
    parts.extraFormats = {AudioFormat(), AudioFormat()};
    MediaProfile p;
    fakes::DvdProfile(p);
    p.streamMode = c.mode;
    p.selectionStart = c.selStart;
    p.selectionEnd = c.selEnd;
    p.markStart = c.markStart;
    p.markEnd = c.markEnd;
    p.audioTrackCount = c.audioTracks;
    EXPECT_DOUBLE_EQ(p.selectionStartForEstimate(), c.from);
    EXPECT_DOUBLE_EQ(p.selectionEndForEstimate(), c.to);
    writejob::SetEstimateServices(&parts, &host);
    // The full estimate is scaled by kFullEstimateFactor, while the one for the selection is
    // returned as computed.
    EXPECT_DOUBLE_EQ(p.sizeEstimate(0), c.full * writejob::kFullEstimateFactor);
    EXPECT_DOUBLE_EQ(p.sizeEstimate(1), c.sel);
    // Kept once made: asking again builds nothing more.
    const int built = parts.videoListsBuilt + parts.audioListsBuilt;
    p.sizeEstimate(0);
    EXPECT_EQ(parts.videoListsBuilt + parts.audioListsBuilt, built);
    // The registered pointers lead to locals of this loop, so they must be taken back before the
    // objects go out of scope.
    writejob::SetEstimateServices(nullptr, nullptr);
  }
}

TEST(SizeEstimate, NothingWithoutAProject) {
  fakes::Parts parts;
  fakes::Host host;
  MediaProfile p;
  fakes::DvdProfile(p);
  // The rest of the profile stays filled in, so it is the empty path that stops the estimate,
  // before a single stream list is built.
  p.sourcePath[0] = 0;
  writejob::computeEstimates(p, parts, host);
  EXPECT_EQ(p.fullSizeEstimate, 0);
  EXPECT_EQ(parts.videoListsBuilt + parts.audioListsBuilt, 0);
}

}  // namespace
