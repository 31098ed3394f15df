/*
 * Runs the text project format from both ends: strings go through ParseProject and the fields are
 * checked, while structs filled by hand go through WriteProject. Bad input has three outcomes
 * here. A bad header value fails the whole parse, a bad entry or track is dropped alone, and a bad
 * format value falls back to its default. The later tests cover path handling and the chain of
 * open projects, whose depth all guards share, so that test must begin and end at zero.
 */
#include "editor/media/core/ProjectFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace media;

namespace {

// Checks the status without stopping, because the ASSERT macros cannot be used in a function that
// returns a value. The length goes in separately, so a NUL inside the text reaches the parser
// instead of ending it.
ProjectFile Parse(const std::string& text, ProjectStatus expected = ProjectStatus::kOk) {
  ProjectFile p;
  EXPECT_EQ(ParseProject(text.data(), text.size(), &p), expected) << text;
  return p;
}

// The design note's example, as the editor writes it.
const char kExample[] =
    "[Project]\n"
    "Entries=2\n"
    "Length=9000\n"
    "[Format]\n"
    "FrameRate=25000\n"
    "RateOption=0\n"
    "Range=2000 7000\n"
    "[Track 0]\n"
    "Type=1\n"
    "Flags=0\n"
    "Clips=2\n"
    "[Entry 0]\n"
    "Track=0\n"
    "Kind=1\n"
    "File=Z:\\tmp\\fx\\clip.mpg\n"
    "Start=0\n"
    "End=6000\n"
    "[Entry 1]\n"
    "Track=0\n"
    "Kind=1\n"
    "File=Z:\\tmp\\fx\\intro.rsp\n"
    "Start=6000\n"
    "End=9000\n";

// A one-entry project whose entry section holds `entryLines` (each ending in \n).
std::string OneEntry(const std::string& entryLines) {
  // The count of 1 is what lets index 0 exist. The added lines follow the [Entry 0] header
  // directly, so they are read as keys of that section.
  return "[Project]\nEntries=1\n[Entry 0]\n" + entryLines;
}

TEST(ProjectFile, ReadsTheDocumentedExample) {
  ProjectFile p = Parse(kExample);
  EXPECT_EQ(p.entryCount, 2);
  EXPECT_EQ(p.lengthMs, 9000);
  EXPECT_EQ(p.frameRate, 25000);
  EXPECT_EQ(p.hasRange, 1);
  EXPECT_EQ(p.rangeStartMs, 2000);
  EXPECT_EQ(p.rangeEndMs, 7000);
  EXPECT_EQ(p.tracks[0].present, 1);
  EXPECT_EQ(p.tracks[0].type, 1);
  EXPECT_EQ(p.tracks[0].clips, 2);
  EXPECT_EQ(p.tracks[1].present, 0);
  const ProjectEntry* e1 = p.entry(1);
  ASSERT_NE(e1, nullptr);
  EXPECT_STREQ(e1->file, "Z:\\tmp\\fx\\intro.rsp");
  // The file holds milliseconds and the accessors answer in seconds: 6000 becomes 6.0, and the
  // length is (9000 - 6000) / 1000 = 3.0.
  EXPECT_DOUBLE_EQ(e1->start(), 6.0);
  EXPECT_DOUBLE_EQ(e1->end(), 9.0);
  EXPECT_DOUBLE_EQ(e1->length(), 3.0);
  EXPECT_EQ(e1->volume, 100);  // default
  EXPECT_FALSE(e1->needsReencode());
  // Indexes outside the project give null, so a caller may probe any number without checking the
  // count first.
  EXPECT_EQ(p.entry(2), nullptr);
  EXPECT_EQ(p.entry(-1), nullptr);
}

// Compares three disguised copies of the example with the plain one. In the noisy copy Entries=99
// stands under [Other] and must not replace the project's count of 2, and Unknown=5 falls into
// [Entry 1], the example's last section, which must still load.
TEST(ProjectFile, LineEndsCommentsAndUnknownLinesDoNotMatter) {
  std::string lf = kExample;
  std::string crlf, cr;
  for (char c : lf) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  std::string noisy = "# written by the editor\n// version 1\n\n[Other]\nEntries=99\n" + lf +
                      "Unknown=5\n  # indented comment\n[Track 9]\nType=1\n";
  ProjectFile reference = Parse(lf);
  for (const std::string& text : {crlf, cr, noisy}) {
    ProjectFile p = Parse(text);
    EXPECT_EQ(p.entryCount, reference.entryCount);
    EXPECT_EQ(p.frameRate, reference.frameRate);
    EXPECT_EQ(p.rangeEndMs, reference.rangeEndMs);
    ASSERT_NE(p.entry(1), nullptr);
    EXPECT_STREQ(p.entry(1)->file, reference.entry(1)->file);
    EXPECT_EQ(p.entry(1)->endMs, 9000);
  }
}

// Gives the fields values that differ between entries where the ranges allow it, so that a key
// written from or read into the wrong field or entry shows up after the round trip.
TEST(ProjectFile, WritesWhatItReadsBack) {
  ProjectFile p;
  p.entryCount = 3;
  p.lengthMs = 12345;
  p.frameRate = 29970;
  p.rateOption = 1;
  p.hasRange = 1;
  p.rangeStartMs = 100;
  p.rangeEndMs = 9900;
  // The values are present, type, flags and clips, in that order. Tracks 0 and 2 are set and track
  // 1 between them is not, so the reader must keep the numbers and not close the gap.
  p.tracks[0] = {1, 1, 0, 2};
  p.tracks[2] = {1, 3, kTrackFlagMuted, 1};
  p.entries.resize(3);
  // A struct built by hand needs entryCount, entries and entryState to agree, with one state for
  // each entry.
  p.entryState.assign(3, 1);
  for (int n = 0; n < 3; ++n) {
    ProjectEntry& e = p.entries[n];
    e.index = n;
    e.track = n == 2 ? 2 : 0;
    e.kind = n == 2 ? kEntrySound : kEntryVideo;
    e.flags = n == 1 ? kEntryFlagDisabled : 0;
    std::snprintf(e.file, sizeof e.file, "C:\\clips\\clip %d.mpg", n);
    e.videoStream = n;
    e.audioStream = n == 1 ? 0xC1 : 1;
    e.startMs = n * 4000;
    e.inMs = 250 * n;
    // Keeps each end after its start, which the writer demands: entry 1 runs from 4000 to 7999 ms.
    e.endMs = n * 4000 + 3999;
    e.transition = n == 0;
    e.audioTransition = n == 0 ? 3 : 0;
    e.transInMs = 10 * n;
    e.transOutMs = 20 * n;
    e.separateAudio = n == 2;
    e.channelFlag = n;
    e.hasAudio = 1;
    e.volume = n == 2 ? 80 : 100;
    e.reencode = n == 1;
    e.exclude = 0;
  }
  std::string text;
  ASSERT_TRUE(WriteProject(p, &text));
  // Pins the key order and the numeric flag as stored in the file: 16 is the value of
  // kTrackFlagMuted set on track 2 above.
  EXPECT_NE(text.find("[Track 2]\r\nType=3\r\nFlags=16\r\nClips=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("FrameRate=29970\r\n"), std::string::npos);
  EXPECT_EQ(text.find('\n', 0), text.find("\r\n", 0) + 1);  // CR LF throughout

  ProjectFile q = Parse(text);
  EXPECT_EQ(q.entryCount, 3);
  EXPECT_EQ(q.lengthMs, 12345);
  EXPECT_EQ(q.rateOption, 1);
  EXPECT_EQ(q.rangeStartMs, 100);
  // Runs over the unset tracks too, which must come back as absent with zero values.
  for (int t = 0; t < kProjectTrackCount; ++t) {
    EXPECT_EQ(q.tracks[t].present, p.tracks[t].present);
    EXPECT_EQ(q.tracks[t].type, p.tracks[t].type);
    EXPECT_EQ(q.tracks[t].flags, p.tracks[t].flags);
    EXPECT_EQ(q.tracks[t].clips, p.tracks[t].clips);
  }
  for (int n = 0; n < 3; ++n) {
    const ProjectEntry* e = q.entry(n);
    ASSERT_NE(e, nullptr);
    // Compares whole structs, so a new field is covered without a change here. It also covers the
    // bytes of the name after its NUL, which the reader must leave as zero, just as resize did on
    // this side.
    EXPECT_EQ(std::memcmp(e, &p.entries[n], sizeof(ProjectEntry)), 0) << "entry " << n;
  }
  EXPECT_TRUE(q.entry(1)->disabled());
  EXPECT_TRUE(q.entry(1)->needsReencode());
  EXPECT_TRUE(q.entry(2)->needsReencode());  // volume 80
}

// The writer must not produce a file that the reader would refuse or understand differently. A
// line break in a name is the clearest example: the text after it would be read as a section
// header of its own.
TEST(ProjectFile, WriterRefusesWhatTheReaderWouldNotTakeBack) {
  ProjectFile base;
  base.entryCount = 1;
  base.entries.resize(1);
  base.entryState.assign(1, 1);
  base.entries[0].kind = 1;
  std::string text;
  // Shows that the base can be written, so each refusal below comes from the one value that its
  // case spoils.
  ASSERT_TRUE(WriteProject(base, &text));

  struct Case {
    const char* what;
    void (*spoil)(ProjectFile&);
  } cases[] = {
      {"line break in a name", [](ProjectFile& p) { std::strcpy(p.entries[0].file, "a\r\n[Entry 1]"); }},
      {"unterminated name", [](ProjectFile& p) { std::memset(p.entries[0].file, 'a', sizeof p.entries[0].file); }},
      {"end before start", [](ProjectFile& p) { p.entries[0].startMs = 10; p.entries[0].endMs = 5; }},
      {"time past 10^6 s", [](ProjectFile& p) { p.entries[0].endMs = kMaxProjectTimeMs + 1; }},
      {"kind 6", [](ProjectFile& p) { p.entries[0].kind = 6; }},
      {"track 4", [](ProjectFile& p) { p.entries[0].track = 4; }},
      {"frame rate 0", [](ProjectFile& p) { p.frameRate = 0; }},
      {"negative length", [](ProjectFile& p) { p.lengthMs = -1; }},
      {"track type 7", [](ProjectFile& p) { p.tracks[1] = {1, 7, 0, 0}; }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one spoiled value from hiding the effect of the next.
    ProjectFile p = base;
    c.spoil(p);
    EXPECT_FALSE(WriteProject(p, &text)) << c.what;
  }
}

// The parse itself succeeds in all these cases, and a bad entry is seen only as a null from
// entry(0). Track (0 to 3) and Kind (1 to 5) are required, other keys may be left out. A number
// too long for an integer is refused, not wrapped or clamped. The NUL case passes its length of 24
// (8 + 7 + 9 bytes) because a string built from the bare literal would end at the NUL.
TEST(ProjectFile, EntriesWithValuesOutOfRangeDoNotLoad) {
  struct Case {
    const char* lines;
    bool loads;
  } cases[] = {
      {"Track=0\nKind=1\nStart=0\nEnd=1000\n", true},
      {"Track=3\nKind=5\nVolume=1000\nAudioTransition=5\n", true},
      {"Kind=1\nEnd=1000\n", false},                         // no track
      {"Track=0\nEnd=1000\n", false},                        // no kind
      {"Track=4\nKind=1\n", false},
      {"Track=-1\nKind=1\n", false},
      {"Track=0\nKind=0\n", false},
      {"Track=0\nKind=6\n", false},
      {"Track=0\nKind=1\nStart=-1\n", false},
      {"Track=0\nKind=1\nEnd=1000000001\n", false},          // past 10^6 s
      {"Track=0\nKind=1\nEnd=99999999999999999999999\n", false},
      {"Track=0\nKind=1\nStart=5000\nEnd=4000\n", false},    // ends before it starts
      {"Track=0\nKind=1\nStart=1.5\n", false},               // times are integers
      {"Track=0\nKind=1\nStart=1,5\n", false},               // in every locale
      {"Track=0\nKind=1\nVolume=abc\n", false},
      {"Track=0\nKind=1\nVolume=\n", false},
      {"Track=0\nKind=1\nVolume=1001\n", false},
      {"Track=0\nKind=1\nAudioTransition=6\n", false},
      {"Track=0\nKind=1\nChannelFlag=3\n", false},
      {"Track=0\nKind=1\nAudioStream=256\n", false},
      {"Track=0\nKind=1\nFlags=-4\n", false},
      {"Track=0\nKind=1\nTransOut=-1\n", false},
  };
  for (const Case& c : cases) {
    ProjectFile p = Parse(OneEntry(c.lines));
    EXPECT_EQ(p.entry(0) != nullptr, c.loads) << c.lines;
  }
  // A name of 259 characters fits, one of 260 does not.
  std::string name259(259, 'n'), name260(260, 'n');
  EXPECT_NE(Parse(OneEntry("Track=0\nKind=1\nFile=" + name259 + "\n")).entry(0), nullptr);
  EXPECT_EQ(Parse(OneEntry("Track=0\nKind=1\nFile=" + name260 + "\n")).entry(0), nullptr);
  // A NUL inside a name would make it another name.
  EXPECT_EQ(Parse(OneEntry(std::string("Track=0\nKind=1\nFile=a\0b\n", 24))).entry(0), nullptr);
}

// Unlike entry values, a bad value under [Project] fails the whole file. Entries=4096 is the
// highest count and loads although no entry section follows, so a count promises no entries.
TEST(ProjectFile, HeaderValuesDecideWhetherTheProjectIsRead) {
  struct Case {
    const char* text;
    ProjectStatus status;
  } cases[] = {
      {"[Project]\nEntries=0\n", ProjectStatus::kOk},
      {"[Project]\nEntries=4096\n", ProjectStatus::kOk},
      {"[Project]\nEntries=4097\n", ProjectStatus::kBadHeader},
      {"[Project]\nEntries=-1\n", ProjectStatus::kBadHeader},
      {"[Project]\nEntries=two\n", ProjectStatus::kBadHeader},
      {"[Project]\nLength=-5\n", ProjectStatus::kBadHeader},
      {"[Project]\nLength=1000000001\n", ProjectStatus::kBadHeader},
      {"[Format]\nFrameRate=25000\n", ProjectStatus::kNotAProject},
      {"", ProjectStatus::kNotAProject},
      {"[Projec\nEntries=1\n", ProjectStatus::kNotAProject},
  };
  for (const Case& c : cases) Parse(c.text, c.status);

  // Blanks hold no [Project] section either, so kTooLarge shows that the size is judged before the
  // content.
  std::string huge(kMaxProjectFileSize + 1, ' ');
  Parse(huge, ProjectStatus::kTooLarge);
}

// A bad value here costs only itself, and the parse still returns kOk. Rates are whole thousandths
// of a frame per second, so 25000 means 25, 120000 is the upper limit, and 29.97 is refused for
// its decimal point. A range counts only when both numbers are present and not negative.
TEST(ProjectFile, FormatValuesOutOfRangeKeepTheirDefaults) {
  struct Case {
    const char* lines;
    int32_t frameRate;
    int32_t rateOption;
    int32_t hasRange;
  } cases[] = {
      {"FrameRate=25000\nRateOption=2\nRange=0 4000\n", 25000, 2, 1},
      {"FrameRate=120000\n", 120000, 0, 0},
      {"FrameRate=0\n", kDefaultProjectFrameRate, 0, 0},        // (0, 120] only
      {"FrameRate=120001\n", kDefaultProjectFrameRate, 0, 0},
      {"FrameRate=-25000\nRateOption=9\n", kDefaultProjectFrameRate, 0, 0},
      {"FrameRate=29.97\n", kDefaultProjectFrameRate, 0, 0},
      {"Range=10\n", kDefaultProjectFrameRate, 0, 0},
      {"Range=10 x\n", kDefaultProjectFrameRate, 0, 0},
      {"Range=-10 20\n", kDefaultProjectFrameRate, 0, 0},
      {"Range=10   20\n", kDefaultProjectFrameRate, 0, 1},
  };
  for (const Case& c : cases) {
    ProjectFile p = Parse(std::string("[Project]\nEntries=0\n[Format]\n") + c.lines);
    EXPECT_EQ(p.frameRate, c.frameRate) << c.lines;
    EXPECT_EQ(p.rateOption, c.rateOption) << c.lines;
    EXPECT_EQ(p.hasRange, c.hasRange) << c.lines;
  }
}

// Keys under a skipped header must be skipped with it, not credited to another entry. Entry 1 is
// within the count but has no section, so code that loops up to entryCount must still check for
// null.
TEST(ProjectFile, OnlyEntriesTheCountCoversExist) {
  ProjectFile p = Parse(
      "[Project]\nEntries=2\n"
      "[Entry 5]\nTrack=0\nKind=1\n"      // beyond the count
      "[Entry 0]\nTrack=0\nKind=1\n"      // entry 1 has no section
      "[Entry 4096]\nTrack=0\nKind=1\n"   // beyond any count
      "[Entry x]\nTrack=0\nKind=1\n");
  EXPECT_NE(p.entry(0), nullptr);
  EXPECT_EQ(p.entry(1), nullptr);
  EXPECT_EQ(p.entry(5), nullptr);
  // The vector follows the count in the header; a section numbered 5 or 4096 does not make it
  // grow.
  EXPECT_EQ(p.entries.size(), 2u);
}

// A section with a bad flag or type, or with no type, leaves its track absent, while track 0
// beside them still loads. Its 4 is the stored value of kTrackFlagOff.
TEST(ProjectFile, TrackSectionsWithBadValuesAreAbsent) {
  ProjectFile p = Parse(
      "[Project]\nEntries=0\n"
      "[Track 0]\nType=1\nFlags=4\nClips=3\n"
      "[Track 1]\nType=6\nFlags=0\nClips=1\n"
      "[Track 2]\nType=3\nFlags=-1\n"
      "[Track 3]\nFlags=16\n");  // no type
  EXPECT_EQ(p.tracks[0].present, 1);
  EXPECT_EQ(p.tracks[0].flags, kTrackFlagOff);
  EXPECT_EQ(p.tracks[1].present, 0);
  EXPECT_EQ(p.tracks[2].present, 0);
  EXPECT_EQ(p.tracks[3].present, 0);
}

// The last extension decides, in either case of letters, and the dot is required. A name that is
// nothing but the extension counts as a project.
TEST(ProjectFile, RecognisesProjectNames) {
  struct Case {
    const char* name;
    bool project;
  } cases[] = {{"a.rsp", true}, {"C:\\X\\TITLE.RSP", true}, {".rsp", true}, {"a.rsp.mpg", false},
               {"rsp", false},  {"a.rs", false},            {"", false},    {"a_rsp", false}};
  for (const Case& c : cases) EXPECT_EQ(IsProjectPath(c.name), c.project) << c.name;
}

// LexicalPath works on the text alone. In the first row "." and the empty part vanish and ".."
// cancels y, while ".." at the root is dropped. Drive paths come out in lower case with
// backslashes, so two spellings of one file compare equal.
TEST(ProjectFile, PathsCompareInOneForm) {
  struct Case {
    const char* path;
    const char* base;
    const char* lexical;
  } cases[] = {
      {"/tmp/./x//y/../p.rsp", "", "/tmp/x/p.rsp"},
      {"sub/p.rsp", "/tmp/fx", "/tmp/fx/sub/p.rsp"},
      {"../p.rsp", "/tmp/fx", "/tmp/p.rsp"},
      {"/../../p.rsp", "", "/p.rsp"},
      {"Z:\\Tmp\\A\\..\\B.rsp", "", "z:\\tmp\\b.rsp"},
      {"C:/Clips/x.RSP", "", "c:\\clips\\x.rsp"},
      {"intro.rsp", "Z:\\tmp\\fx", "z:\\tmp\\fx\\intro.rsp"},
  };
  for (const Case& c : cases) EXPECT_EQ(LexicalPath(c.path, c.base), c.lexical) << c.path;

  // The second argument is the project file, not its folder. Unlike LexicalPath this keeps the
  // case of letters, since the result is for opening the file, and an absolute clip path ignores
  // the project.
  EXPECT_EQ(ResolveProjectPath("clip.mpg", "Z:\\tmp\\fx\\title.rsp"), "Z:\\tmp\\fx\\clip.mpg");
  EXPECT_EQ(ResolveProjectPath("sub/clip.mpg", "/tmp/fx/title.rsp"), "/tmp/fx/sub/clip.mpg");
  EXPECT_EQ(ResolveProjectPath("/abs/clip.mpg", "/tmp/fx/title.rsp"), "/abs/clip.mpg");
  EXPECT_EQ(ResolveProjectPath("D:\\clip.mpg", "Z:\\tmp\\title.rsp"), "D:\\clip.mpg");
  EXPECT_EQ(ResolveProjectPath("clip.mpg", "title.rsp"), "clip.mpg");
}

// A guard enters the chain when built and leaves it when destroyed, so nesting follows the scopes.
TEST(ProjectChain, RefusesCyclesAndDeepNesting) {
  EXPECT_EQ(ProjectChain::Depth(), 0);
  {
    ProjectChainGuard a("/p/a.rsp");
    ASSERT_TRUE(a.entered());
    ProjectChainGuard b("/p/b.rsp");
    ASSERT_TRUE(b.entered());
    // The refused guard is destroyed first at the end of the block. It must not take the entry of
    // the first guard with it, which the depth of 0 afterwards confirms.
    ProjectChainGuard again("/p/a.rsp");
    EXPECT_EQ(again.result(), ProjectChain::kCycle);
    EXPECT_EQ(ProjectChain::Depth(), 2);  // a refused entry leaves nothing behind
  }
  EXPECT_EQ(ProjectChain::Depth(), 0);

  // Held by pointer so that the guards outlive the loop without having to be copied or moved.
  std::vector<std::unique_ptr<ProjectChainGuard>> guards;
  for (int i = 0; i < kMaxProjectDepth; ++i) {
    guards.push_back(std::make_unique<ProjectChainGuard>("/p/" + std::to_string(i) + ".rsp"));
    EXPECT_TRUE(guards.back()->entered()) << i;
  }
  // The names all differ, so only the depth can be the reason for refusal: kMaxProjectDepth guards
  // fit and the next one does not.
  ProjectChainGuard tooDeep("/p/deep.rsp");
  EXPECT_EQ(tooDeep.result(), ProjectChain::kTooDeep);
  // The refused guard is still alive here, yet the depth falls to 0, because it never counted.
  guards.clear();
  EXPECT_EQ(ProjectChain::Depth(), 0);
}

}  // namespace
