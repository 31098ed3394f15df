// The title list file: what is saved comes back, and what is hostile loads what is sound.
#include "discwright/titles/TitleListFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "testing/support/TempFolder.h"

namespace {

using titles::TitleListRow;

// One kind of title per row of this table; the 40-row list cycles through them with
// per-row variations.
struct Kind {
  // Becomes part of the row's file name, so a failing case names its kind in the trace.
  const char* label;
  int32_t streamMode;
  int32_t mpeg2, width, height, aspect;
  double rate;
  int32_t audioFormat;  // 1 MPEG audio, 9 AC-3, 10 LPCM
  // layer is 1 to 3 in the MPEG audio rows and 0 in the others. layout goes to ac3Channels and is
  // nonzero only in the two AC-3 rows; channels is a separate value, 2 even where layout is 6.
  int32_t layer, channels, sampleRate, audioBitRate, layout, streamId;
};

// MakeEntry picks a row by i % 10 and expects every setter and both valid() calls to accept it, so
// a new row needs a combination the formats allow, with a stream id from its audio format's
// family.
const Kind kKinds[] = {
    {"dvd-ntsc-ac3-5.1", 6, 1, 720, 480, 3, 30000.0 / 1001, 9, 0, 2, 48000, 448000, 6, 0x81},
    {"dvd-pal-lpcm-multi", 8, 1, 720, 576, 2, 25, 10, 0, 2, 48000, 1536000, 0, 0xA2},
    {"vcd", 5, 0, 352, 240, 8, 30000.0 / 1001, 1, 2, 2, 44100, 224000, 0, 0xC0},
    {"svcd", 7, 1, 480, 576, 2, 25, 1, 2, 2, 44100, 192000, 0, 0xC1},
    {"audio-mp3", 1, 1, 720, 480, 2, 24000.0 / 1001, 1, 3, 2, 44100, 320000, 0, 0xC3},
    {"ac3-only", 9, 1, 720, 480, 2, 60000.0 / 1001, 9, 0, 2, 48000, 192000, 2, 0x87},
    {"lpcm-only", 10, 1, 720, 480, 2, 50, 10, 0, 2, 48000, 1536000, 0, 0xA0},
    {"mpeg1-video", 2, 0, 320, 240, 14, 24, 1, 2, 1, 32000, 64000, 0, 0xC0},
    {"mpeg2-video", 3, 1, 1920, 1080, 3, 60, 1, 2, 2, 48000, 384000, 0, 0xC5},
    {"mpeg1-system-l1", 4, 0, 352, 288, 1, 25, 1, 1, 1, 32000, 96000, 0, 0xC2},
};

// Builds entry i from its index alone, so a test can name a number and know which optional parts
// it has. The variations use different moduli (2 to 7, 11 and others), so the four entries of one
// kind in a 40-row list differ from each other.
TitleEntry MakeEntry(int i) {
  const Kind& k = kKinds[i % (sizeof kKinds / sizeof kKinds[0])];
  TitleEntry e;
  e.name = std::string("Z:\\projects\\") + k.label + "-" + std::to_string(i) + ".rsp";
  // Entries 3, 10, 17 and so on have no output path, which covers a row whose output is empty.
  if (i % 7 != 3) e.outputPath = "Z:\\out\\title " + std::to_string(i) + ".mpg";
  e.profileFlags = i % 2;
  e.profileChanged = (i / 2) % 2;
  // profileReady, marked and ownerValue get values here that a load must not bring back:
  // ExpectSameTitle wants 0 for all three.
  e.profileReady = 1;
  e.marked = i % 5 == 0;
  e.ownerValue = 1000 + i;
  MediaProfile& p = e.profile;
  // The same value goes into profileFlags and rangeSet, and below into both rateOption fields.
  // Keep them equal: the list text shows one RangeOnly and one RateOption key, while the
  // comparison looks at all the fields.
  p.rangeSet = e.profileFlags;
  p.sourceFrameRate = i % 3 ? k.rate : 30000.0 / 1001;
  p.rateOption = p.video.rateOption = i % 4;
  EXPECT_TRUE(p.setStreamMode(k.streamMode));
  p.sourceMode = i % 11;
  EXPECT_TRUE(p.setRangeStart(1.25 * i));
  // 0.1 and 1/3 have no exact binary form, so the exact comparison after loading fails if the
  // writer drops digits. The 3600.0 / 7 below serves the same end.
  EXPECT_TRUE(p.setRangeEnd(1.25 * i + 0.1 + 1.0 / 3));
  EXPECT_TRUE(p.setHostDuration(3600.0 / 7 + i));
  EXPECT_TRUE(p.setMode8First(i * 17 % 8192));
  EXPECT_TRUE(p.setMode8Second(i * 31 % 8192));
  // Every third entry holds 0, which differs from the default of 100 that a missing key leaves. A
  // stored zero must come back as zero.
  EXPECT_TRUE(p.setMode8Third(i % 3 ? 100 + i : 0));
  // Only entries 1, 5, 9 and so on have a single source; for the others the path key is left out
  // of the text.
  if (i % 4 == 1) {
    p.singleSource = 1;
    EXPECT_TRUE(p.setSingleSourcePath(("Z:\\clips\\single " + std::to_string(i) + ".mpg").c_str()));
  }
  EXPECT_TRUE(p.video.setMpeg2(k.mpeg2));
  p.encoderOptions[0] = i % 3;
  p.encoderOptions[1] = 7 + i;
  p.encoderOptions[2] = 15 - i % 15;
  p.encoderOptions[3] = i % 16;
  EXPECT_TRUE(p.video.setAspectCode(k.aspect));
  p.gopLength = 12 + i % 7;
  p.bDistance = i % 3;
  EXPECT_TRUE(p.video.setFrameRate(k.rate));
  EXPECT_TRUE(p.video.setSize(k.width, k.height));
  EXPECT_TRUE(p.video.setBitRate(1000000 + 12345 * i));
  p.video.rateControl = i % 2;
  p.bitRateCopy = 2000000 + 777 * i;
  AudioFormat& a = p.audio;
  EXPECT_TRUE(a.setFormatCode(k.audioFormat));
  a.mpegLayer = k.layer;
  EXPECT_TRUE(a.setChannels(k.channels));
  a.ac3Channels = k.layout;
  EXPECT_TRUE(a.setSampleRate(k.sampleRate));
  EXPECT_TRUE(a.setBitRate(k.audioBitRate));
  a.streamId = k.streamId;
  a.audioValueA = i % 8;
  a.audioValueB = i * 3;
  // Entries 2, 8, 14 and so on name an external audio file. The key order test relies on entry 4
  // not being one of them.
  if (i % 6 == 2) {
    EXPECT_TRUE(a.setExternalFile(("Z:\\sound\\track" + std::to_string(i) + ".wav").c_str()));
  }
  // mpegLayer, ac3Channels and streamId are assigned directly, with no setter to refuse them, so
  // this check is what catches a table row whose audio values do not fit together.
  EXPECT_TRUE(a.valid()) << k.label;
  EXPECT_TRUE(p.video.valid()) << k.label;
  return e;
}

// Every value the file keeps, compared exactly (reals bit for bit).
void ExpectSameTitle(const TitleEntry& saved, int32_t checked, const TitleEntry& loaded) {
  SCOPED_TRACE(saved.name);
  EXPECT_EQ(saved.name, loaded.name);
  EXPECT_EQ(saved.outputPath, loaded.outputPath);
  EXPECT_EQ(saved.profileFlags, loaded.profileFlags);
  EXPECT_EQ(saved.profileChanged, loaded.profileChanged);
  // The check state is passed in because the writer takes it from the TitleListRow; MakeEntry
  // leaves the entry's own checkState alone.
  EXPECT_EQ(checked, loaded.checkState);
  // What a loaded row always is.
  EXPECT_EQ(0, loaded.profileReady);
  EXPECT_EQ(0, loaded.marked);
  EXPECT_EQ(0, loaded.ownerValue);
  EXPECT_EQ(-1, loaded.position);
  const MediaProfile& s = saved.profile;
  const MediaProfile& l = loaded.profile;
  EXPECT_EQ(s.rangeSet, l.rangeSet);
  EXPECT_EQ(s.sourceFrameRate, l.sourceFrameRate);
  EXPECT_EQ(s.rateOption, l.rateOption);
  EXPECT_EQ(s.streamMode, l.streamMode);
  EXPECT_EQ(s.sourceMode, l.sourceMode);
  EXPECT_EQ(s.markIn, l.markIn);
  EXPECT_EQ(s.markOut, l.markOut);
  EXPECT_EQ(s.hostDuration, l.hostDuration);
  EXPECT_EQ(s.mode8First(), l.mode8First());
  EXPECT_EQ(s.mode8Second(), l.mode8Second());
  EXPECT_EQ(s.mode8Third(), l.mode8Third());
  EXPECT_EQ(s.singleSource, l.singleSource);
  EXPECT_STREQ(s.singleSourcePath, l.singleSourcePath);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s.encoderOptions[k], l.encoderOptions[k]) << k;
  EXPECT_EQ(s.gopLength, l.gopLength);
  EXPECT_EQ(s.bDistance, l.bDistance);
  EXPECT_EQ(s.bitRateCopy, l.bitRateCopy);
  EXPECT_TRUE(s.video == l.video);
  // Compared again with plain equality, so that the exactness of the rate does not depend on how
  // the video format's operator compares reals.
  EXPECT_EQ(s.video.frameRate, l.video.frameRate);
  EXPECT_TRUE(s.audio == l.audio);
  EXPECT_EQ(s.audioFormatCode(), l.audioFormatCode());
  // The loaded profile carries the row's output path too. It is compared with the saved row's
  // path, since MakeEntry does not fill the profile's copy.
  EXPECT_STREQ(saved.outputPath.c_str(), l.outputPath);
}

// The rows point into entries, so the vector must outlive them and must not grow while they are in
// use. Rows 0, 3, 6 and so on are checked; rows 0, 4, 8 and so on are selected.
std::vector<TitleListRow> RowsOf(const std::vector<TitleEntry>& entries) {
  std::vector<TitleListRow> rows;
  for (size_t i = 0; i < entries.size(); ++i)
    rows.push_back({&entries[i], static_cast<int32_t>(i % 3 == 0), static_cast<int32_t>(i % 4 == 0)});
  return rows;
}

// Without holdsList the reader's result is dropped, and a text that holds no list looks the same
// as one whose rows were all refused.
std::vector<TitleEntry> Read(const std::string& text, bool* holdsList = nullptr) {
  std::vector<TitleEntry> out;
  bool ok = titles::ReadTitleListText(text.data(), text.size(), &out);
  if (holdsList) *holdsList = ok;
  return out;
}

TEST(TitleListFile, FortyTitlesOfEveryKindComeBackEqual) {
  std::vector<TitleEntry> entries;
  for (int i = 0; i < 40; ++i) entries.push_back(MakeEntry(i));
  testsupport::TempFolder dir;
  std::string path = (dir / "list.titles").string();
  ASSERT_TRUE(titles::SaveTitleListFile(path.c_str(), RowsOf(entries)));
  // Saving goes through a temporary file beside the target; after a successful save it must be
  // gone.
  EXPECT_FALSE(std::filesystem::exists(dir / "list.titles.tmp"));

  std::vector<TitleEntry> loaded;
  ASSERT_TRUE(titles::LoadTitleListFile(path.c_str(), &loaded));
  ASSERT_EQ(entries.size(), loaded.size());
  // i % 3 == 0 repeats the rule RowsOf uses for the checked state; change both together.
  for (size_t i = 0; i < entries.size(); ++i) ExpectSameTitle(entries[i], i % 3 == 0, loaded[i]);

  // And saving what was loaded writes the same file, apart from the unprobed, unselected rows.
  std::string again;
  std::vector<TitleListRow> rows = RowsOf(loaded);
  // Selection is not restored by a load, so these rows are written with 0, to match the first file
  // once its flags are set to 0 below.
  for (auto& row : rows) row.selected = 0;
  ASSERT_TRUE(titles::TitleListText(rows, &again));
  std::string first = testsupport::ReadBytes(dir / "list.titles");
  for (const char* flag : {"\tProbed: 1\r\n", "\tSelected: 1\r\n"}) {
    // The digit stands just before the line break, at length minus 3: "\tProbed: 1\r\n" has 12
    // characters and its 1 is at index 9.
    std::string zero = std::string(flag).replace(std::strlen(flag) - 3, 1, "0");
    // Each search starts again from the beginning. The loop ends because a replaced line holds 0
    // and no longer matches.
    for (size_t at; (at = first.find(flag)) != std::string::npos;) first.replace(at, std::strlen(flag), zero);
  }
  EXPECT_EQ(first, again);
}

TEST(TitleListFile, TextHasTheHeaderTheKeysInOrderAndLocaleFreeReals) {
  // The index matters: entry 4 has an output path (4 % 7 is not 3), no single source (4 % 4 is 0)
  // and no external audio file (4 % 6 is 4). The keys expected present and absent below depend on
  // that.
  TitleEntry e = MakeEntry(4);  // audio-only MP3 at 24000/1001
  std::string text;
  ASSERT_TRUE(titles::TitleListText({{&e, 1, 1}}, &text));
  // For entry 4, profileFlags is 4 % 2 = 0 and profileChanged is (4 / 2) % 2 = 0, while
  // profileReady and the row's two states are 1.
  EXPECT_EQ(0u, text.find("[TitleList]\r\n\tCount: 1\r\n[Title0]\r\n\tRangeOnly: 0\r\n\tProbed: 1\r\n"
                          "\tUserChoice: 0\r\n\tChecked: 1\r\n\tSelected: 1\r\n\tSourceFile: "));
  static const char* const kOrder[] = {
      "RangeOnly", "Probed", "UserChoice", "Checked", "Selected", "SourceFile", "OutputFile",
      "SourceRate", "RateOption", "StreamMode", "SourceMode", "RangeStart", "RangeEnd",
      "HostLength", "ModeValue1", "Mpeg2", "EncoderOption4", "EncoderOption1", "AspectCode",
      "EncoderOption2", "EncoderOption3", "GopLength", "BDistance", "FrameRate", "Width",
      "Height", "VideoBitRate", "RateControl", "BitRateCopy", "ModeValue2", "MpegLayer",
      "AudioChannels", "Ac3Channels", "SampleRate", "AudioBitRate", "AudioValueA",
      "AudioValueB", "AudioStreamId", "ModeValue3", "AudioFormat"};
  size_t last = 0;
  for (const char* key : kOrder) {
    // The line break and tab in front tie the match to the start of a line, so a key is not found
    // inside a longer key or a path.
    size_t at = text.find(std::string("\r\n\t") + key + ": ");
    ASSERT_NE(std::string::npos, at) << key;
    EXPECT_GT(at, last) << key;
    last = at;
  }
  // Seventeen significant digits, enough for any double to read back to the same value.
  EXPECT_NE(std::string::npos, text.find("\tFrameRate: 23.976023976023978\r\n"));
  // Rules out a decimal comma or digit grouping anywhere. This works because neither path of entry
  // 4 contains a comma.
  EXPECT_EQ(std::string::npos, text.find(','));
  EXPECT_EQ(std::string::npos, text.find("SingleSourcePath"));  // singleSource is not set
  EXPECT_EQ(std::string::npos, text.find("AudioFile"));         // no external audio file
  EXPECT_EQ(text.size() - 2, text.rfind("\r\n"));
}

TEST(TitleListFile, AnEmptyListIsWrittenButLoadsAsNoList) {
  std::string text;
  ASSERT_TRUE(titles::TitleListText({}, &text));
  EXPECT_EQ("[TitleList]\r\n\tCount: 0\r\n", text);
  // Starts as true, so the false expected below must come from the reader.
  bool holdsList = true;
  EXPECT_TRUE(Read(text, &holdsList).empty());
  EXPECT_FALSE(holdsList);
}

// Files that are not a list at all: the caller keeps its list.
TEST(TitleListFile, TextsWithoutAListLeaveTheCallersList) {
  // The texts with a bad count also have a complete [Title0] section, so only the count can be the
  // reason they are refused. The long count exceeds even 64 bits.
  const char* const kTexts[] = {
      "",
      "garbage",
      "[TitleList]\r\n",
      "[TitleList]\r\n\tCount: -3\r\n[Title0]\r\n\tSourceFile: a.rsp\r\n",
      "[TitleList]\r\n\tCount: twelve\r\n[Title0]\r\n\tSourceFile: a.rsp\r\n",
      "[TitleList]\r\n\tCount: 99999999999999999999\r\n[Title0]\r\n\tSourceFile: a.rsp\r\n",
      // A count outside the header section is no count.
      "[Title0]\r\n\tCount: 1\r\n\tSourceFile: a.rsp\r\n",
  };
  for (const char* text : kTexts) {
    bool holdsList = true;
    Read(text, &holdsList);
    EXPECT_FALSE(holdsList) << text;
  }
  std::vector<TitleEntry> out;
  EXPECT_FALSE(titles::LoadTitleListFile("/nonexistent/folder/list.titles", &out));
}

TEST(TitleListFile, GapsAndMissingSectionsNeverRepeatAnotherRow) {
  // Rows 1 and 3 are missing, row 4 has no source, row 5 lies past the count; a null row
  // of the writer uses up its index.
  std::string text =
      "[TitleList]\r\n\tCount: 5\r\n"
      "[Title0]\r\n\tSourceFile: zero.rsp\r\n\tWidth: 352\r\n"
      "[Title2]\r\n\tSourceFile: two.rsp\r\n\tOutputFile:    \r\n"
      "[Title4]\r\n\tOutputFile: four.mpg\r\n\tWidth: 640\r\n"
      "[Title5]\r\n\tSourceFile: five.rsp\r\n";
  bool holdsList = false;
  std::vector<TitleEntry> rows = Read(text, &holdsList);
  // A missing section does not end the reading: row 2 is found after the gap at 1. Rows 0 and 2
  // remain of the five counted.
  ASSERT_TRUE(holdsList);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("zero.rsp", rows[0].name);
  EXPECT_EQ(352, rows[0].profile.video.width);
  EXPECT_EQ("two.rsp", rows[1].name);
  EXPECT_EQ("", rows[1].outputPath);  // blanks only count as absent
  // 720 is the default width. Row 0 set 352, so this fails if one profile were reused from row to
  // row.
  EXPECT_EQ(720, rows[1].profile.video.width);  // not taken from row 0
  EXPECT_EQ(100, rows[1].profile.mode8Third());

  TitleEntry a = MakeEntry(0), c = MakeEntry(2);
  std::string written;
  ASSERT_TRUE(titles::TitleListText({{&a, 0, 0}, {nullptr, 0, 0}, {&c, 1, 0}}, &written));
  // The count includes the null row, because the reader uses it as the bound on section numbers:
  // with 2, [Title2] would lie past the end.
  EXPECT_NE(std::string::npos, written.find("\tCount: 3\r\n"));
  EXPECT_EQ(std::string::npos, written.find("[Title1]"));
  rows = Read(written);
  ASSERT_EQ(2u, rows.size());
  ExpectSameTitle(a, 0, rows[0]);
  ExpectSameTitle(c, 1, rows[1]);
}

TEST(TitleListFile, ASourcePathHoldingKeyTextsDoesNotDisturbReading) {
  TitleEntry e = MakeEntry(1);
  // A reader that looked for keys anywhere in the text would take 99 as the width instead of 720,
  // or see a second section. Only a key at the start of its line may count.
  e.name = "Z:\\odd\\Width: 99 OutputFile: x [Title1].rsp";
  std::string text;
  ASSERT_TRUE(titles::TitleListText({{&e, 0, 0}}, &text));
  std::vector<TitleEntry> rows = Read(text);
  ASSERT_EQ(1u, rows.size());
  ExpectSameTitle(e, 0, rows[0]);
}

// One hostile value per case, in an otherwise sound row: the row loads, the value is
// refused (the default stands) and everything else is read.
struct Hostile {
  const char* key;
  std::string value;
  // False only when the source path itself is refused: a row without a source is dropped.
  bool rowLoads;
};

TEST(TitleListFile, HostileValuesLoadWhatIsSound) {
  // 2007 characters, far over the 259 that a path may have.
  const std::string longPath = "Z:\\" + std::string(2000, 'p') + ".rsp";
  std::string junk;
  // Every byte value but NUL, CR and LF, 253 in all. A line break would end the value early and
  // turn the rest into other lines.
  for (int i = 1; i < 256; ++i)
    if (i != '\r' && i != '\n') junk += static_cast<char>(i);
  const Hostile kCases[] = {
      {"SourceFile", longPath, false},
      {"SourceFile", std::string(259, 's'), true},  // the longest path that fits
      {"OutputFile", longPath, true},
      {"SingleSourcePath", longPath, true},
      {"AudioFile", longPath, true},
      {"FrameRate", "0", true},
      {"FrameRate", "-25", true},
      {"FrameRate", "nan", true},
      {"FrameRate", "inf", true},
      {"FrameRate", "1e308", true},
      {"SourceRate", "0", true},
      {"SourceRate", "29,97", true},
      {"AudioFormat", "77", true},
      {"AudioStreamId", "77", true},
      {"StreamMode", "0", true},
      {"StreamMode", "11", true},
      {"Width", "0", true},
      {"Width", "4096", true},
      {"Height", "-480", true},
      {"AspectCode", "15", true},
      {"Mpeg2", "2", true},
      {"GopLength", "2000", true},
      {"BDistance", "99", true},
      {"VideoBitRate", "0", true},
      {"VideoBitRate", "2147483648", true},
      {"RateControl", "7", true},
      {"SampleRate", "22050", true},
      {"AudioBitRate", "12345", true},
      {"AudioChannels", "6", true},
      {"Ac3Channels", "5", true},
      {"MpegLayer", "4", true},
      {"ModeValue3", "8192", true},
      {"RangeStart", "1e300", true},
      {"RangeEnd", "-inf", true},
      {"RateOption", "9", true},
      {"EncoderOption4", "-1", true},
      {"Checked", "2", true},
      {"RangeOnly", "-1", true},
      {"Width", junk, true},
      {"FrameRate", junk, true},
  };
  const TitleEntry fresh;
  for (const Hostile& c : kCases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.substr(0, 40));
    std::string text = "[TitleList]\r\n\tCount: 2\r\n[Title0]\r\n";
    // The SourceFile cases bring their own source line; a good one in front would hide what
    // happens to the bad one.
    if (std::strcmp(c.key, "SourceFile") != 0) text += "\tSourceFile: src.rsp\r\n";
    // Good lines stand on both sides of the hostile one, to show that reading neither loses what
    // came before nor stops there.
    text += "\tHeight: 576\r\n\t" + std::string(c.key) + ": " + c.value + "\r\n\tGopLength: 15\r\n";
    text += "[Title1]\r\n\tSourceFile: next.rsp\r\n\tWidth: 352\r\n";
    std::vector<TitleEntry> rows = Read(text);
    ASSERT_EQ(c.rowLoads ? 2u : 1u, rows.size());
    // back() is the second title whether or not the first one loaded, so one check serves both
    // outcomes.
    EXPECT_EQ("next.rsp", rows.back().name);
    EXPECT_EQ(352, rows.back().profile.video.width);
    if (!c.rowLoads) continue;
    const TitleEntry& e = rows[0];
    const MediaProfile& p = e.profile;
    // Skipped when Height is the hostile key, since the section then holds that key twice; the
    // same goes for GopLength below.
    if (std::strcmp(c.key, "Height") != 0) { EXPECT_EQ(576, p.video.height); }
    if (std::strcmp(c.key, "GopLength") != 0) { EXPECT_EQ(15, p.gopLength); }
    EXPECT_TRUE(p.video.valid());
    EXPECT_TRUE(p.audio.valid());
    EXPECT_LE(e.name.size(), 259u);
    EXPECT_LE(e.outputPath.size(), 259u);
    EXPECT_TRUE(p.video.frameRate > 0 && p.video.frameRate <= 120);
    EXPECT_TRUE(p.sourceFrameRate > 0 && p.sourceFrameRate <= 120);
    EXPECT_TRUE(p.streamMode >= 1 && p.streamMode <= 10);
    EXPECT_TRUE(e.checkState == 0 || e.checkState == 1);
    EXPECT_TRUE(e.profileFlags == 0 || e.profileFlags == 1);
    // The refused value left the default.
    if (std::strcmp(c.key, "Width") == 0) { EXPECT_EQ(fresh.profile.video.width, p.video.width); }
    if (std::strcmp(c.key, "FrameRate") == 0) { EXPECT_EQ(fresh.profile.video.frameRate, p.video.frameRate); }
    if (std::strcmp(c.key, "SourceRate") == 0) { EXPECT_EQ(30000.0 / 1001, p.sourceFrameRate); }
    if (std::strcmp(c.key, "OutputFile") == 0) { EXPECT_EQ("", e.outputPath); }
    // Refusing the path must also leave the single source switched off, or the profile would point
    // to a source with no path.
    if (std::strcmp(c.key, "SingleSourcePath") == 0) { EXPECT_EQ(0, p.singleSource); }
    if (std::strcmp(c.key, "AudioFormat") == 0) { EXPECT_EQ(1, p.audioFormatCode()); }
    if (std::strcmp(c.key, "ModeValue3") == 0) { EXPECT_EQ(100, p.mode8Third()); }
  }
}

TEST(TitleListFile, TheAudioFormatFollowsItsKeyOrElseTheStreamIdFamily) {
  // Ids are written in decimal in the file: 131 is 0x83, 164 is 0xA4 and 196 is 0xC4. Where a
  // valid format key and the id disagree, the key wins and the id becomes the first of that
  // format's family, as 196 with format 9 gives 0x80.
  struct Case {
    const char* lines;
    int32_t format, streamId;
  } const kCases[] = {
      {"\tAudioStreamId: 131\r\n", 9, 0x83},                       // no format key: AC-3 id
      {"\tAudioStreamId: 164\r\n", 10, 0xA4},                      // LPCM id
      {"\tAudioStreamId: 196\r\n", 1, 0xC4},                       // MPEG audio id
      {"\tAudioStreamId: 131\r\n\tAudioFormat: 77\r\n", 9, 0x83},  // bad key: the id decides
      {"\tAudioStreamId: 196\r\n\tAudioFormat: 9\r\n", 9, 0x80},   // id outside the family
      {"\tAudioFormat: 10\r\n", 10, 0xA0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lines);
    std::vector<TitleEntry> rows =
        Read(std::string("[TitleList]\r\n\tCount: 1\r\n[Title0]\r\n\tSourceFile: a\r\n") + c.lines);
    ASSERT_EQ(1u, rows.size());
    const AudioFormat& a = rows[0].profile.audio;
    EXPECT_EQ(c.format, a.formatCode());
    EXPECT_EQ(c.streamId, a.streamId);
    EXPECT_TRUE(a.valid());  // mended to the format's defaults where values did not fit
  }
}

TEST(TitleListFile, AHugeCountReadsAtMostTheRowLimit) {
  // The largest 32-bit count is accepted as a count, but reading stops after 1000 indices: section
  // 999 is the last one read and 1000 is left out. The gap between 0 and 999 adds no rows.
  std::string text = "[TitleList]\r\n\tCount: 2147483647\r\n";
  for (int i : {0, 999, 1000}) text += "[Title" + std::to_string(i) + "]\r\n\tSourceFile: s" + std::to_string(i) + "\r\n";
  std::vector<TitleEntry> rows = Read(text);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("s999", rows[1].name);
}

TEST(TitleListFile, AFailedSaveKeepsTheOldFile) {
  testsupport::TempFolder dir;
  std::string path = (dir / "list.titles").string();
  TitleEntry e = MakeEntry(3);
  ASSERT_TRUE(titles::SaveTitleListFile(path.c_str(), {{&e, 0, 0}}));
  const std::string old = testsupport::ReadBytes(dir / "list.titles");

  // A path with a line break cannot be written: nothing replaces the old file.
  TitleEntry broken = MakeEntry(5);
  // Written as it stands, this path would end its line and start a section of its own, which a
  // later load could take for another title.
  broken.outputPath = "Z:\\out\\a\r\n[Title9]\r\n\tSourceFile: injected.mpg";
  // The first row is sound, yet the whole save is refused: one bad row must not leave a shorter
  // list in place of the old one.
  EXPECT_FALSE(titles::SaveTitleListFile(path.c_str(), {{&e, 0, 0}, {&broken, 0, 0}}));
  EXPECT_EQ(old, testsupport::ReadBytes(dir / "list.titles"));
  EXPECT_FALSE(std::filesystem::exists(dir / "list.titles.tmp"));

  // A temporary file that cannot be created: the same.
  std::filesystem::create_directory((dir / "list.titles.tmp").string());
  TitleEntry other = MakeEntry(6);
  EXPECT_FALSE(titles::SaveTitleListFile(path.c_str(), {{&other, 0, 0}}));
  EXPECT_EQ(old, testsupport::ReadBytes(dir / "list.titles"));

  // A folder that does not exist.
  EXPECT_FALSE(titles::SaveTitleListFile((dir / "missing/list.titles").string().c_str(), {{&e, 0, 0}}));
}

}  // namespace
