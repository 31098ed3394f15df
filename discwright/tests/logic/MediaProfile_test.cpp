// The media profile: deep copies of its arrays, the stream-mode names, setGop, stream ids,
// the comparisons around ε, the output-path rule and the default extension.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "discwright/profile/CurrentProfile.h"
#include "discwright/profile/MediaProfile.h"

using namespace media;

namespace {

// Builds a record that still waits for its id: idPending stays 1 until assignStreamId has handled
// the record.
AudioFormat Audio(int32_t code, int32_t id) {
  AudioFormat a;
  a.setFormatCode(code);
  a.streamId = id;
  a.idPending = 1;
  return a;
}

// Builds a profile whose arrays can be recognised later: extra audio ids count up from 0x80, so a
// lost or reordered record shows. The vectors die on return, so the profile has to hold copies.
// The scalar fields get non-zero values so that a test can tell a kept field from a cleared one,
// and one video plus two audio streams yield all eight mode names.
MediaProfile WithArrays(int32_t extraCount, int32_t segmentCount) {
  MediaProfile p;
  std::vector<AudioFormat> extra;
  for (int32_t i = 0; i < extraCount; ++i) extra.push_back(Audio(kFormatAc3, 0x80 + i));
  p.setExtraAudio(extra.data(), extraCount);
  std::vector<Segment> segments;
  for (int32_t i = 0; i < segmentCount; ++i) segments.push_back({0.5 * i, i % 3});
  p.setVideoSegments(segments.data(), segmentCount);
  p.setAudioSegments(segments.data(), segmentCount);
  p.duration = 12;
  p.markStart = 1;
  p.markEnd = 2;
  p.fullSizeEstimate = 1e6;
  p.videoStreamCount = 1;
  p.audioStreamCount = 2;
  p.audioTrackCount = 2;
  p.rebuildModeNames();
  return p;
}

// Checks counts and the id sequence that WithArrays laid down. The ASSERT leaves this helper but
// not the calling test; it keeps the loop from reading records when the count is wrong.
void ExpectArrays(const MediaProfile& p, int32_t extraCount, int32_t segmentCount,
                  const char* what) {
  // Starting at -1 makes a count that was not written fail even when zero records are expected.
  int32_t n = -1;
  const AudioFormat* extra = p.storedExtraAudio(&n);
  ASSERT_EQ(n, extraCount) << what;
  for (int32_t i = 0; i < n; ++i) EXPECT_EQ(extra[i].streamId, 0x80 + i) << what;
  EXPECT_EQ(p.storedVideoSegmentCount(), segmentCount) << what;
  EXPECT_EQ(p.storedAudioSegmentCount(), segmentCount) << what;
}

TEST(MediaProfile, DefaultProfile) {
  MediaProfile p;
  // Exact comparison of doubles works here because both sides must come from the same division,
  // about 29.97; a rounded literal such as 29.97 would not match.
  EXPECT_EQ(p.sourceFrameRate, 30000.0 / 1001.0);
  EXPECT_EQ(p.videoStreamCount, 0);
  EXPECT_EQ(p.audioStreamCount, 0);
  for (const char* name : p.modeNames) EXPECT_EQ(name, nullptr);
  int32_t n = -1;
  EXPECT_EQ(p.storedExtraAudio(&n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(p.storedVideoSegmentCount(), 0);
}

TEST(MediaProfile, CopyAssignAndDestroyOwnTheirArrays) {
  struct Case { const char* what; int32_t fromExtra, fromSegments, toExtra, toSegments; };
  const Case cases[] = {
      {"into empty", 3, 4, 0, 0}, {"shrinking", 2, 1, 5, 6}, {"growing", 6, 7, 1, 1},
      {"to empty", 0, 0, 3, 3},   {"same sizes", 3, 3, 3, 3},
  };
  for (const Case& c : cases) {
    // The target already owns arrays of its own in every row but the first, so assignment has to
    // replace them with longer, shorter, empty or equally long ones.
    MediaProfile to = WithArrays(c.toExtra, c.toSegments);
    {
      MediaProfile from = WithArrays(c.fromExtra, c.fromSegments);
      to = from;
      ExpectArrays(to, c.fromExtra, c.fromSegments, c.what);
      MediaProfile copy(from);
      ExpectArrays(copy, c.fromExtra, c.fromSegments, c.what);
      EXPECT_EQ(copy.sameAs(from), 1) << c.what;
      EXPECT_EQ(copy.differsForList(from), 0) << c.what;
    }  // from and copy destroyed: to holds copies of its own
    // Checked again after the source is gone: a shared pointer would have passed the check inside
    // the block and would read freed memory here.
    ExpectArrays(to, c.fromExtra, c.fromSegments, c.what);
    EXPECT_EQ(to.duration, 12) << c.what;
    EXPECT_EQ(to.audioTrackCount, 2) << c.what;
    // Slots count from 0 and modes from 1, so with both kinds of stream present slot 7 holds the
    // name of mode 8.
    EXPECT_STREQ(to.modeNames[7], MediaProfile::nameOfMode(8)) << c.what;
  }
  MediaProfile self = WithArrays(3, 2);
  MediaProfile& alias = self;
  // Both sides are the same object. An assignment that released its arrays before copying would
  // lose the three records and two segments it is about to read.
  self = alias;
  ExpectArrays(self, 3, 2, "self-assignment");
  self.assign(self);
  ExpectArrays(self, 3, 2, "self-assign");

  // Arrays of profiles are built and destroyed element by element.
  std::vector<MediaProfile> many(4, WithArrays(2, 2));
  // Growing from four to nine elements can move the existing ones to new storage, so element 3
  // must arrive there with its arrays intact and the old element must not free them.
  many.resize(9);
  ExpectArrays(many[3], 2, 2, "vector element");
}

TEST(MediaProfile, SetExtraAudioReusesRoomAndTakesItsOwnRecords) {
  MediaProfile p = WithArrays(5, 0);
  int32_t n;
  // This pointer leads into the profile's own array, so the next call reads from the storage it
  // writes to. Five records 0x80 to 0x84 go in and four remain, which means that each must be read
  // before it is overwritten.
  const AudioFormat* before = p.storedExtraAudio(&n);
  // Its own records, shifted down by one: 0x81..0x84.
  p.setExtraAudio(before + 1, 4);
  const AudioFormat* after = p.storedExtraAudio(&n);
  EXPECT_EQ(after, before) << "an array with room is kept";
  ASSERT_EQ(n, 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(after[i].streamId, 0x81 + i);
  // Its own whole list again.
  p.setExtraAudio(after, 4);
  // Only the count is of interest here, but the call is also how n gets refreshed; it does not
  // follow the profile by itself.
  p.storedExtraAudio(&n);
  EXPECT_EQ(n, 4);
  // Seven records are more than the five the array was first filled with, so the list may need new
  // storage. The pointers before and after are not used beyond this point for that reason.
  std::vector<AudioFormat> more(7, Audio(kFormatLpcm, 0xA0));
  p.setExtraAudio(more.data(), 7);
  p.storedExtraAudio(&n);
  EXPECT_EQ(n, 7);
  // A null source empties the list even though the count says 3; the stored pointer becomes null
  // as well, as in a default profile.
  p.setExtraAudio(nullptr, 3);
  EXPECT_EQ(p.storedExtraAudio(&n), nullptr);
  EXPECT_EQ(n, 0);
  // The list is already empty at this point, so this shows that a negative count adds nothing even
  // when the pointer is valid.
  p.setExtraAudio(more.data(), -1);
  EXPECT_EQ(p.storedExtraAudio(&n), nullptr);
}

TEST(MediaProfile, ModeNamesFollowTheStreams) {
  // A 0 in names stands for the audio-only name, which has its own accessor; nameOfMode(0) would
  // give an empty string.
  struct Case { const char* what; int32_t video, audio, mpeg2, modeBefore, modeAfter;
                std::vector<int32_t> names; };
  const Case cases[] = {
      {"video MPEG-2", 1, 0, 1, 6, 3, {2, 3}},
      {"video MPEG-1", 2, 0, 0, 6, 2, {2, 3}},
      {"both", 1, 1, 1, 7, 7, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"audio only", 0, 3, 1, 9, 9, {0}},
      {"neither", 0, 0, 1, 4, 4, {}},
  };
  // With video alone, rebuildModeNames also corrects the mode: 6 becomes 3 when mpeg2 is set and 2
  // when it is not. The other rows keep their mode, even where it is not among the names offered,
  // as with 9 for audio only.
  for (const Case& c : cases) {
    MediaProfile p;
    p.videoStreamCount = c.video;
    p.audioStreamCount = c.audio;
    p.video.mpeg2 = c.mpeg2;
    p.streamMode = c.modeBefore;
    p.rebuildModeNames();
    EXPECT_EQ(p.streamMode, c.modeAfter) << c.what;
    size_t i = 0;
    for (; i < c.names.size(); ++i) {
      const char* expected =
          c.names[i] ? MediaProfile::nameOfMode(c.names[i]) : MediaProfile::audioOnlyModeName();
      EXPECT_STREQ(p.modeNames[i], expected) << c.what << " " << i;
    }
    // The index carries on from the loop above, so every slot behind the expected names has to be
    // null and no name from an earlier list can remain.
    for (; i < MediaProfile::kModeNameSlots; ++i) EXPECT_EQ(p.modeNames[i], nullptr) << c.what;
  }
}

TEST(MediaProfile, ModeNameTable) {
  // The audio-only name has its own accessor, yet it leads back to mode 1, the same mode that the
  // name of mode 1 gives below.
  EXPECT_EQ(MediaProfile::modeOfName(MediaProfile::audioOnlyModeName()), 1);
  for (int32_t mode = 1; mode <= 8; ++mode) {
    EXPECT_STRNE(MediaProfile::nameOfMode(mode), "");
    EXPECT_EQ(MediaProfile::modeOfName(MediaProfile::nameOfMode(mode)), mode);
  }
  std::string upper = MediaProfile::nameOfMode(8);
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char can hold.
  for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  // Names are matched with their exact case. An upper-case copy is unknown and gives 0, the same
  // answer as for null and for an empty string.
  EXPECT_EQ(MediaProfile::modeOfName(upper.c_str()), 0);
  EXPECT_EQ(MediaProfile::modeOfName(nullptr), 0);
  EXPECT_EQ(MediaProfile::modeOfName(""), 0);
  EXPECT_STREQ(MediaProfile::nameOfMode(0), "");
  EXPECT_STREQ(MediaProfile::nameOfMode(9), "");
  EXPECT_STREQ(MediaProfile::nameOfMode(-3), "");
}

TEST(MediaProfile, SetGop) {
  // The accepted length goes up to 1024, and the distance must lie between 0 and the length: 1,1
  // and 0,0 pass, while 12,13 and 0,3 do not. When changes is false, gop and b are the defaults 12
  // and 2.
  struct Case { int32_t length, distance; bool changes; int32_t gop, b; };
  const Case cases[] = {
      {1024, 0, true, 1024, 0}, {15, 3, true, 15, 3},     {1, 1, true, 1, 1},
      {1025, 2, false, 12, 2},  {12, 13, false, 12, 2},   {-1, -2, false, 12, 2},
      {12, -1, false, 12, 2},   {0, 0, true, 0, 0},       {0, 3, false, 12, 2},
  };
  for (const Case& c : cases) {
    MediaProfile p;
    EXPECT_EQ(p.setGop(c.length, c.distance), c.changes) << c.length << "," << c.distance;
    EXPECT_EQ(p.gopLength, c.gop) << c.length << "," << c.distance;
    EXPECT_EQ(p.bDistance, c.b) << c.length << "," << c.distance;
    // A refused pair must leave the override at 0 as well. For the accepted pair 0,0 these two
    // lines cannot show a difference, so the return value is what tells it apart from a refusal.
    EXPECT_EQ(p.gopOverride[0], c.changes ? c.gop : 0);
    EXPECT_EQ(p.gopOverride[1], c.changes ? c.b : 0);
  }
}

TEST(MediaProfile, AssignStreamId) {
  // lastId is the id expected on the last record. For the gap row, 0xA2 is already taken by the
  // second record, and the lowest free id of that format is 0xA1, not 0xA3. In the row with other
  // formats, 0x80 belongs to a record of another format and so does not clash.
  struct Case { const char* what; std::vector<AudioFormat> records; int32_t lastId; };
  std::vector<AudioFormat> nineLpcm(9, Audio(kFormatLpcm, 0xA0));
  const Case cases[] = {
      {"AC-3 third", {Audio(9, 0x80), Audio(9, 0x81), Audio(9, 0x80)}, 0x82},
      {"nine LPCM", nineLpcm, 0xA0},
      {"no clash", {Audio(1, 0xC0), Audio(1, 0xC3)}, 0xC3},
      {"one record", {Audio(1, 0xC5)}, 0xC5},
      {"MPEG second", {Audio(1, 0xC0), Audio(1, 0xC0)}, 0xC1},
      {"other formats ignored", {Audio(1, 0x80), Audio(9, 0x81), Audio(9, 0x80)}, 0x80},
      {"gaps filled", {Audio(10, 0xA0), Audio(10, 0xA2), Audio(10, 0xA2)}, 0xA1},
  };
  for (const Case& c : cases) {
    // As a list is built: each record gets its id when it is appended.
    std::vector<AudioFormat> records = c.records;
    // The count k makes record k-1 the one being handled, with those before it as the ids already
    // taken. For the first row, k = 3 meets 0x80 and 0x81 in use and ends at 0x82.
    for (int32_t k = 1; k <= static_cast<int32_t>(records.size()); ++k)
      MediaProfile::assignStreamId(records.data(), k);
    EXPECT_EQ(records.back().streamId, c.lastId) << c.what;
    for (const AudioFormat& r : records) EXPECT_EQ(r.idPending, 0) << c.what;
  }
  std::vector<AudioFormat> lpcm(nineLpcm);
  for (int32_t k = 1; k <= 9; ++k) MediaProfile::assignStreamId(lpcm.data(), k);
  // The first eight records take 0xA0 to 0xA7. No id of the range is left for the ninth, so it
  // stays at 0xA0 and shares that id, as the row with nine records expects.
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(lpcm[i].streamId, 0xA0 + i);
  // Applied to the whole list at once, only the last record moves.
  std::vector<AudioFormat> once = {Audio(9, 0x80), Audio(9, 0x80), Audio(9, 0x80)};
  MediaProfile::assignStreamId(once.data(), 3);
  EXPECT_EQ(once[1].streamId, 0x80);
  // The middle record keeps both its duplicate id and its pending mark, which is why a list has to
  // be handled once per appended record.
  EXPECT_EQ(once[1].idPending, 1);
  EXPECT_EQ(once[2].streamId, 0x81);
  MediaProfile::assignStreamId(nullptr, 3);  // nothing to do
}

TEST(MediaProfile, ComparisonsAroundTheRateTolerance) {
  // The cut-off lies between 0.0009 and 0.002. Inside it the rates count as equal; outside it
  // differs carries a sign, 1 when the left profile has the higher rate and -1 when it has the
  // lower one.
  struct Case { double delta; int sameAs; int differs; };
  const Case cases[] = {{0.0, 1, 0},        {0.0009, 1, 0}, {-0.0009, 1, 0},
                        {-0.002, 0, -1},    {0.002, 0, 1}};
  for (const Case& c : cases) {
    MediaProfile a, b;
    b.sourceFrameRate = a.sourceFrameRate - c.delta;  // a is higher by delta
    EXPECT_EQ(a.sameAs(b), c.sameAs) << c.delta;
    EXPECT_EQ(a.differs(b), c.differs) << c.delta;
  }
  MediaProfile a;
  EXPECT_EQ(a.differs(a), 0);
  EXPECT_EQ(a.sameAs(a), 1);
  // differs is the code from the full comparison, forList the yes or no of the list comparison.
  // Lambdas without captures convert to the plain function pointer used here.
  struct Field { const char* what; void (*change)(MediaProfile&); int differs; int forList; };
  const Field fields[] = {
      {"rate option", [](MediaProfile& p) { p.rateOption = 1; }, 32, 1},
      {"audio streams", [](MediaProfile& p) { p.audioStreamCount = 1; }, 64, 1},
      {"video streams", [](MediaProfile& p) { p.videoStreamCount = 1; }, 128, 1},
      {"width", [](MediaProfile& p) { p.video.width = 704; }, MediaDescription::kDifferVideo, 1},
      {"range set", [](MediaProfile& p) { p.rangeSet = 1; }, 0, 1},
      {"option 5", [](MediaProfile& p) { p.encoderOption5 = 1; }, 0, 1},
      {"option 4", [](MediaProfile& p) { p.encoderOptions[3] = 8; }, 0, 1},
      {"gop", [](MediaProfile& p) { p.gopLength = 15; }, 0, 1},
      {"b distance", [](MediaProfile& p) { p.bDistance = 1; }, 0, 1},
      {"bit-rate copy", [](MediaProfile& p) { p.bitRateCopy = 1; }, 0, 1},
      {"rate control", [](MediaProfile& p) { p.video.rateControl = 1; }, 0, 1},
      {"selection", [](MediaProfile& p) { p.setSelection(1, 2); }, 0, 0},
  };
  // Each b starts equal to a and gets one change, so a result can be tied to one field. The rows
  // from the range flag to rate control are seen by the list comparison alone, and the selection
  // by neither.
  for (const Field& f : fields) {
    MediaProfile b;
    f.change(b);
    EXPECT_EQ(a.differs(b), f.differs) << f.what;
    EXPECT_EQ(a.differsForList(b), f.forList) << f.what;
  }
}

TEST(MediaProfile, AudioChoices) {
  MediaProfile p;
  // The external file and the single channel are set first so that the switch to AC-3 has
  // something to replace: the file is dropped and the layout becomes two channels.
  p.audio.setExternalFile("Z:\\voice.wav");
  p.audio.channels = 1;
  p.useAc3Audio();
  EXPECT_EQ(p.audio.formatCode(), kFormatAc3);
  EXPECT_FALSE(p.audio.hasExternalFile());
  EXPECT_TRUE(p.audio.valid());
  EXPECT_EQ(p.audio.ac3Channels, 2);
  p.audio.setAc3Layout(6);
  p.audio.bitRate = 448000;
  p.audio.setExternalFile("Z:\\5.1.ac3");
  p.useAc3Audio();  // already AC-3: layout, rate and file stay
  EXPECT_EQ(p.audio.ac3Channels, 6);
  EXPECT_EQ(p.audio.bitRate, 448000);
  EXPECT_TRUE(p.audio.hasExternalFile());
  p.useLpcmAudio();
  EXPECT_EQ(p.audio.formatCode(), kFormatLpcm);
  EXPECT_EQ(p.audio.sampleRate, 48000);
  // 48000 samples x 2 channels x 16 bits = 1536000 bits per second. The 448000 set for AC-3 must
  // not survive the switch.
  EXPECT_EQ(p.audio.bitRate, 1536000);
  EXPECT_EQ(p.audio.streamId, 0xA0);
  EXPECT_EQ(p.audio.ac3Channels, 0);
  EXPECT_TRUE(p.audio.valid());
}

TEST(MediaProfile, SpecialAudioExtensionMakesAnLpcmTitle) {
  struct Case { const char* path; int32_t video, audio; bool lpcm; };
  const Case cases[] = {
      {"Z:\\out\\title.pcm", 0, 1, true}, {"Z:\\out\\title.PCM", 0, 1, true},
      {"a.pcm", 0, 1, true},              {".pcm", 0, 1, false},
      {"Z:\\out\\title.pcm", 1, 1, false}, {"Z:\\out\\title.pcm", 0, 0, false},
      {"Z:\\out\\title.mp2", 0, 1, false},
  };
  // The rule needs audio without video and a file name in front of the extension, so .pcm alone
  // does not count. Upper and lower case are treated alike.
  for (const Case& c : cases) {
    MediaProfile p;
    p.videoStreamCount = c.video;
    p.audioStreamCount = c.audio;
    p.changeOutputPath(c.path, 0);
    EXPECT_STREQ(p.outputPath, c.path);
    EXPECT_EQ(p.audio.formatCode() == kFormatLpcm, c.lpcm) << c.path;
    if (c.lpcm) {
      EXPECT_EQ(p.streamMode, kModeAudioOnly);
      EXPECT_EQ(p.audio.sampleRate, 48000);
      EXPECT_EQ(p.audio.channels, 2);
      EXPECT_EQ(p.audio.bitRate, 1536000);
      EXPECT_TRUE(p.capabilities() & kCapLpcm);
      // The same path again without the flag changes nothing.
      p.audio.resetToDefaultMpegAudio();
      p.changeOutputPath(c.path, 0);
      EXPECT_EQ(p.audio.formatCode(), kFormatMpegAudio) << c.path;
      p.changeOutputPath(c.path, 1);
      EXPECT_EQ(p.audio.formatCode(), kFormatLpcm) << c.path;
      EXPECT_EQ(p.outputFixed(), 1);
    }
  }
  MediaProfile p;
  std::string tooLong(300, 'x');
  // A path of 300 characters is refused as a whole. The stored path stays empty instead of holding
  // a cut-off name that would point to another file.
  p.changeOutputPath(tooLong.c_str(), 0);
  EXPECT_STREQ(p.outputPath, "");
}

// Stands in for the project reader. Its members are static because setProjectProbe takes a plain
// function pointer, which carries no object; a mode of 0 plays a source that cannot be read.
struct Probe {
  static int32_t mode;
  static const char* own;
  static int calls;
  static bool Answer(const char* path, int32_t* streamMode, char* ownExtension, size_t cap) {
    ++calls;
    if (!mode) return false;
    *streamMode = mode;
    // The output is cut to the caller's buffer and still terminated. This is how the eleven
    // letters of the overlong row come back as eight.
    std::snprintf(ownExtension, cap, "%s", own);
    return true;
  }
};
int32_t Probe::mode = 0;
const char* Probe::own = "";
int Probe::calls = 0;

TEST(MediaProfile, DefaultExtension) {
  struct Case { const char* what; const char* single; int32_t video, audio, mode, format,
                layer, probeMode; const char* own; const char* expected; };
  const Case cases[] = {
      {"project", "C:\\p.x\\a.rsp", 1, 1, 6, 1, 2, 6, "vob", "vob"},
      {"project, empty own", "C:\\a.rsp", 1, 1, 6, 1, 2, 6, "", "mpg"},
      {"project, overlong own", "C:\\a.rsp", 1, 1, 6, 1, 2, 6, "abcdefghijk", "abcdefgh"},
      {"mpg", "C:\\a.MPG", 1, 1, 6, 1, 2, 6, "", "mpg"},
      {"mpeg", "C:\\a.mpeg", 1, 1, 6, 1, 2, 6, "", "mpeg"},
      {"m2v", "C:\\a.m2v", 1, 0, 3, 1, 2, 3, "", "m2v"},
      {"mode differs", "C:\\a.m2v", 1, 0, 3, 1, 2, 6, "", ""},
      {"unreadable", "C:\\a.vob", 1, 1, 6, 1, 2, 0, "", ""},
      {"unknown", "C:\\a.avi", 1, 1, 6, 1, 2, 6, "", ""},
      {"dot only in the folder", "C:\\dir.mpg\\clip", 1, 1, 6, 1, 2, 6, "", ""},
      {"one character", "C:\\a.m", 1, 1, 6, 1, 2, 6, "", ""},
      {"AC-3 mode", "", 0, 1, 9, 1, 2, 0, "", "ac3"},
      {"LPCM mode", "", 0, 1, 10, 1, 2, 0, "", "wav"},
      {"audio, mode 6", "", 0, 1, 6, 1, 2, 0, "", ""},
      {"audio LPCM", "", 0, 1, 1, 10, 0, 0, "", "wav"},
      {"audio AC-3", "", 0, 1, 1, 9, 0, 0, "", "ac3"},
      {"audio Layer III", "", 0, 1, 1, 1, 3, 0, "", "mp3"},
      {"audio Layer II", "", 0, 0, 6, 1, 2, 0, "", "mp2"},
      {"video", "", 1, 1, 6, 1, 2, 0, "", ""},
  };
  MediaProfile::setProjectProbe(&Probe::Answer);
  // With a source path, the extension is used if it is a known one and the probed mode equals the
  // profile's: m2v with 3 against 6 gives nothing. Without a path, modes 9 and 10 decide before
  // the audio format does, while in mode 1 the format and then the layer choose the extension.
  for (const Case& c : cases) {
    MediaProfile p;
    p.setSingleSourcePath(c.single);
    p.videoStreamCount = c.video;
    p.audioStreamCount = c.audio;
    p.streamMode = c.mode;
    p.audio.setFormatCode(c.format);
    p.audio.mpegLayer = c.layer;
    Probe::mode = c.probeMode;
    Probe::own = c.own;
    EXPECT_EQ(p.defaultExtension(), c.expected) << c.what;
  }
  // The probe is shared by all profiles, so it is removed here; otherwise it would stay in place
  // for later tests and the last check would get an answer.
  MediaProfile::setProjectProbe(nullptr);
  MediaProfile p;
  p.setSingleSourcePath("C:\\a.rsp");
  EXPECT_EQ(p.defaultExtension(), "") << "no reader, no answer";
}

// Records each request to open a source and reports 1 without touching a file, so the test can
// count how often setPresetKind asks for it.
struct CountingProfile : MediaProfile {
  int opened = 0;
  std::string openedPath;
  int openSource(const char* path) override {
    ++opened;
    openedPath = path;
    return 1;
  }
};

TEST(MediaProfile, PresetKindRangeAndSegments) {
  CountingProfile p;
  p.setPresetKind(3, 0);
  EXPECT_EQ(p.presetKind, 3);
  p.setPresetKind(0, 0);
  EXPECT_EQ(p.opened, 0) << "no source, nothing to open";
  p.setSourcePath("Z:\\project.rsp");
  // The kind is already 0 from the call above, so a source alone is not enough to open it; the
  // second argument has to force it.
  p.setPresetKind(0, 0);
  EXPECT_EQ(p.opened, 0) << "same kind without force";
  p.setPresetKind(0, 1);
  EXPECT_EQ(p.opened, 1);
  EXPECT_EQ(p.openedPath, "Z:\\project.rsp");

  // A start of 2 behind an end of 1 is not a range, so nothing is applied. Once the end is 5, the
  // same call sets the flag and copies the marks to the selection.
  p.markStart = 2;
  p.markEnd = 1;
  p.applyMarkedRange();
  EXPECT_EQ(p.rangeSet, 0);
  p.markEnd = 5;
  p.applyMarkedRange();
  EXPECT_EQ(p.rangeSet, 1);
  EXPECT_EQ(p.selectionStart, 2);
  EXPECT_EQ(p.markOut, 5);

  MediaProfile s = WithArrays(0, 3);
  // Forgetting drops the segments and the size estimate but keeps duration and marks. Freeing,
  // below, resets duration and marks to 0 too.
  s.forgetSegments();
  EXPECT_EQ(s.storedVideoSegmentCount(), 0);
  EXPECT_EQ(s.duration, 12);
  EXPECT_EQ(s.markEnd, 2);
  EXPECT_EQ(s.fullSizeEstimate, 0);
  s = WithArrays(0, 3);
  s.freeSegments();
  EXPECT_EQ(s.storedAudioSegmentCount(), 0);
  EXPECT_EQ(s.duration, 0);
  EXPECT_EQ(s.markEnd, 0);
}

// Keeps each line as a string of its own, so the text may live in a buffer that is reused for the
// next line.
struct Lines : TextSink {
  std::vector<std::string> lines;
  void line(const char* text) override { lines.push_back(text); }
};

TEST(MediaProfile, DescriptionAndCurrentProfile) {
  MediaProfile p = WithArrays(0, 0);
  p.sourceFrameRate = 25.0;
  Lines sink;
  p.writeDescription(&sink, 0);
  std::string all;
  for (const std::string& l : sink.lines) all += l + "\n";
  EXPECT_NE(all.find("Video streams: 1"), std::string::npos) << all;
  EXPECT_NE(all.find("Audio streams: 2"), std::string::npos) << all;
  EXPECT_NE(all.find(MediaProfile::nameOfMode(8)), std::string::npos) << all;
  EXPECT_EQ(all.find("Rate option"), std::string::npos) << "not for 25 frames/s";
  // A null sink must be accepted; the check is simply that the call returns.
  p.writeDescription(nullptr, 0);

  // The current profile belongs to the whole process. This check relies on no earlier test having
  // left one behind, and the test destroys its own at the end.
  EXPECT_EQ(CurrentProfile(), nullptr);
  ASSERT_TRUE(CreateCurrentProfile());
  MediaProfile* current = CurrentProfile();
  ASSERT_TRUE(CreateCurrentProfile());
  EXPECT_EQ(CurrentProfile(), current) << "made once";
  DestroyCurrentProfile();
  EXPECT_EQ(CurrentProfile(), nullptr);
}

}  // namespace
