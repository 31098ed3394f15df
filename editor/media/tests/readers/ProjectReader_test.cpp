// The project reader on projects written here over the test clips: several tracks, a
// nested project, missing clips, hostile values, cycles; and on MPEG files read as
// one-clip projects.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "discwright/host/MediaReader.h"
#include "editor/media/tests/readers/Fixtures.h"

using media_test::Fixture;
using media_test::FixtureDir;
using media_test::Separator;

namespace {

// A scratch folder for this build's projects, beside the clips.
const std::string& ProjectDir() {
  // The lambda runs once, on the first call, so the folders exist before any test writes a
  // project, and later calls return the same string.
  static const std::string dir = [] {
#ifdef _WIN32
    // The Windows and native builds get separate folders, so runs of both over the same clips do
    // not overwrite each other's projects.
    std::string d = FixtureDir() + Separator() + "projects-win";
#else
    std::string d = FixtureDir() + Separator() + "projects-native";
#endif
    // This makes the project folder and "sub" in one call, and folders left from an earlier run
    // are no error. "sub" holds no file; the respelt name in the cycle test passes through it.
    std::filesystem::create_directories(d + Separator() + "sub");
    return d;
  }();
  return dir;
}

// The name is appended as it stands, so ProjectPath(Up("x.mpg")) keeps its ".." in the middle. The
// missing-clip test compares against exactly that form.
std::string ProjectPath(const std::string& name) { return ProjectDir() + Separator() + name; }
// A clip named relative to the project folder.
std::string Up(const std::string& clip) { return std::string("..") + Separator() + clip; }

// Binary mode keeps each \r\n as given; text mode on Windows would write \r\r\n. The length comes
// from size(), so zero bytes inside the text are written too. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void WriteText(const std::string& name, const std::string& text) {
  std::FILE* f = std::fopen(ProjectPath(name).c_str(), "wb");
  ASSERT_NE(f, nullptr) << name;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// One [Entry n] section, written without any checks so that tests can pass bad values. The track
// is the number in a [Track n] heading, and times are in milliseconds.
struct EntrySpec {
  int track;
  int kind;
  std::string file;
  int startMs, endMs;
  std::string extra;  // further key lines
};

// The Entries value is passed separately from the list and nothing here compares them, so callers
// must keep them equal unless a mismatch is wanted.
std::string Project(int entries, int lengthMs, const std::string& tracks, const std::vector<EntrySpec>& list) {
  std::string text = "[Project]\r\nEntries=" + std::to_string(entries) + "\r\nLength=" + std::to_string(lengthMs) +
                     "\r\n[Format]\r\nFrameRate=25000\r\nRateOption=0\r\n" + tracks;
  for (size_t n = 0; n < list.size(); ++n) {
    const EntrySpec& e = list[n];
    // Sections are numbered by their place in the list. The extra lines come last, so they can
    // repeat a key already written: the hostile test adds "Start=-5" after "Start=0".
    text += "[Entry " + std::to_string(n) + "]\r\nTrack=" + std::to_string(e.track) + "\r\nKind=" +
            std::to_string(e.kind) + "\r\nFile=" + e.file + "\r\nStart=" + std::to_string(e.startMs) +
            "\r\nEnd=" + std::to_string(e.endMs) + "\r\n" + e.extra;
  }
  return text;
}

// Projects with a single entry use this track as well and are expected to open, so Clips=2 need
// not match the real number of entries.
const char kVideoTrack[] = "[Track 0]\r\nType=1\r\nFlags=0\r\nClips=2\r\n";

// A refusal becomes "(none)", which no test expects, so it shows up as a readable mismatch instead
// of a compare against an unset buffer.
std::string Extension(const ProjectReader& reader) {
  char ext[16];
  return reader.ownExtension(ext, sizeof ext) ? ext : "(none)";
}

TEST(ProjectReader, ReadsSeveralTracks) {
  WriteText("several.rsp",
            Project(4, 8000,
                    std::string(kVideoTrack) + "[Track 2]\r\nType=3\r\nFlags=0\r\nClips=1\r\n"
                                               "[Track 3]\r\nType=4\r\nFlags=16\r\nClips=1\r\n",
                    {{0, 1, Fixture("ps_mpeg2_ac3.mpg"), 0, 2000, "HasAudio=1\r\n"},
                     {0, 1, Up("two_audio.mpg"), 2000, 4000, "HasAudio=1\r\nAudioStream=193\r\nVolume=80\r\n"},
                     {2, 3, Up("tone.wav"), 0, 1500, ""},
                     {3, 3, Up("sound.mp2"), 0, 2000, ""}}));  // on a muted track
  ProjectReaderPtr reader(ProjectReader::Create());
  ASSERT_TRUE(reader->Open(ProjectPath("several.rsp").c_str()));
  EXPECT_EQ(reader->entryCount(), 4);
  EXPECT_EQ(reader->missingCount(), 0);
  EXPECT_DOUBLE_EQ(reader->length(), 8.0);

  media::ProjectEntry e;
  ASSERT_TRUE(reader->loadEntry(1, &e));
  EXPECT_EQ(e.index, 1);
  EXPECT_EQ(e.track, 0);
  EXPECT_EQ(e.kind, 1);
  // The name comes back as the project spells it, relative and not joined to the folder.
  EXPECT_EQ(std::string(e.file), Up("two_audio.mpg"));
  // The project file writes the stream in decimal: 193 is 0xC1.
  EXPECT_EQ(e.audioStream, 0xC1);
  // The file holds milliseconds and the entry answers in seconds: 2000 becomes 2.0.
  EXPECT_DOUBLE_EQ(e.start(), 2.0);
  EXPECT_DOUBLE_EQ(e.end(), 4.0);
  EXPECT_TRUE(e.needsReencode());
  ASSERT_TRUE(reader->loadEntry(3, &e));
  EXPECT_EQ(e.track, 3);
  // With four entries the valid indexes are 0 to 3, so 4 is the first one past the end.
  EXPECT_FALSE(reader->loadEntry(4, &e));
  EXPECT_FALSE(reader->loadEntry(-1, &e));

  // Stream 1 from the first clip (AC-3), stream 2 from the first clip with two (MPEG
  // audio); the muted track's clip offers nothing.
  ASSERT_EQ(reader->audioFormatCount(), 2);
  AudioFormat a;
  ASSERT_TRUE(reader->audioFormat(0, &a));
  EXPECT_EQ(a.formatCode(), media::kFormatAc3);
  EXPECT_EQ(a.streamId, 0x80);
  // audioValueA counts from 1 while the index counts from 0: format 0 has value 1, format 1 has
  // value 2.
  EXPECT_EQ(a.audioValueA, 1);
  ASSERT_TRUE(reader->audioFormat(1, &a));
  EXPECT_EQ(a.formatCode(), media::kFormatMpegAudio);
  EXPECT_EQ(a.mpegLayer, 2);
  EXPECT_EQ(a.sampleRate, 48000);
  // The clip's entry selects 0xC1, yet the second format carries 0xC0, so the id here is not
  // simply the entry's AudioStream.
  EXPECT_EQ(a.streamId, 0xC0);
  EXPECT_EQ(a.audioValueA, 2);
  EXPECT_FALSE(reader->audioFormat(2, &a));

  EXPECT_EQ(reader->streamMode(), 6);  // MPEG-2 with AC-3
  EXPECT_EQ(Extension(*reader), "mpg");
  EXPECT_EQ(reader->mode8Third(), 0xE0);
}

TEST(ProjectReader, ReadsNestedProjects) {
  WriteText("inner.rsp", Project(1, 2000, kVideoTrack, {{0, 1, Up("mpeg1_mp2.mpg"), 0, 2000, "HasAudio=1\r\n"}}));
  WriteText("outer.rsp", Project(2, 4000, kVideoTrack,
                                 {{0, 1, "inner.rsp", 0, 2000, "HasAudio=1\r\n"},
                                  {0, 1, Up("ps_mpeg2_ac3.mpg"), 2000, 4000, "HasAudio=1\r\n"}}));
  // There is no track section at all, yet the entry on track 2 must still be read as sound.
  WriteText("audio_only.rsp", Project(1, 2000, "", {{2, 3, Up("sound.ac3"), 0, 2000, ""}}));
  WriteText("video_only.rsp", Project(1, 2000, kVideoTrack, {{0, 1, Up("video.m2v"), 0, 2000, "HasAudio=0\r\n"}}));

  // Expected results for one project. firstFormat is compared only when audioStreams is not 0.
  struct Case {
    const char* project;
    int32_t mode;
    const char* extension;
    int32_t audioStreams;
    int32_t firstFormat;
  } cases[] = {
      {"inner.rsp", 4, "mpg", 1, media::kFormatMpegAudio},
      // The nested project's clip comes first: MPEG-1 video with MPEG audio.
      {"outer.rsp", 4, "mpg", 1, media::kFormatMpegAudio},
      {"audio_only.rsp", 9, "ac3", 1, media::kFormatAc3},
      {"video_only.rsp", 3, "m2v", 0, 0},
  };
  // One reader opens all the projects in turn, so each Open must replace what the last one left:
  // video_only.rsp has to report 0 audio formats right after audio_only.rsp reported 1.
  ProjectReaderPtr reader(ProjectReader::Create());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    ASSERT_TRUE(reader->Open(ProjectPath(c.project).c_str()));
    EXPECT_EQ(reader->streamMode(), c.mode);
    EXPECT_EQ(Extension(*reader), c.extension);
    EXPECT_EQ(reader->audioFormatCount(), c.audioStreams);
    AudioFormat a;
    if (c.audioStreams) {
      ASSERT_TRUE(reader->audioFormat(0, &a));
      EXPECT_EQ(a.formatCode(), c.firstFormat);
    }
    EXPECT_EQ(reader->missingCount(), 0);
  }
  media::ProjectEntry e;
  ASSERT_TRUE(reader->Open(ProjectPath("outer.rsp").c_str()));
  ASSERT_TRUE(reader->loadEntry(0, &e));
  // A nested project stays one entry of the outer one and is not replaced by the clips inside it.
  EXPECT_STREQ(e.file, "inner.rsp");
  // The depth is asked of the class, not of a reader, so a level left behind by one open could
  // count against the next.
  EXPECT_EQ(media::ProjectChain::Depth(), 0);
}

TEST(ProjectReader, ReportsMissingClipsWithoutFailing) {
  WriteText("missing.rsp", Project(4, 2000, "",
                                   {{0, 1, Up("nowhere.mpg"), 0, 2000, "HasAudio=1\r\n"},
                                    {0, 1, Up("not_media.mpg"), 0, 2000, "HasAudio=1\r\n"},
                                    {0, 1, "nowhere.rsp", 0, 2000, "HasAudio=1\r\n"},
                                    {2, 3, Up("tone.wav"), 0, 1500, ""}}));
  ProjectReaderPtr reader(ProjectReader::Create());
  ASSERT_TRUE(reader->Open(ProjectPath("missing.rsp").c_str()));
  // A clip that does not exist, a file that is not media and a nested project that does not exist
  // all count as missing, in entry order.
  ASSERT_EQ(reader->missingCount(), 3);
  char name[260];
  ASSERT_TRUE(reader->missingFile(0, name, sizeof name));
  // Unlike an entry's file, a missing name is given joined to the project's folder, with the ".."
  // left in.
  EXPECT_EQ(std::string(name), ProjectPath(Up("nowhere.mpg")));
  ASSERT_TRUE(reader->missingFile(2, name, sizeof name));
  EXPECT_EQ(std::string(name), ProjectPath("nowhere.rsp"));
  EXPECT_FALSE(reader->missingFile(0, name, 4));  // too small: refused, terminated
  EXPECT_STREQ(name, "");
  EXPECT_FALSE(reader->missingFile(3, name, sizeof name));
  // What remains is the sound.
  EXPECT_EQ(reader->streamMode(), 10);
  EXPECT_EQ(reader->audioFormatCount(), 1);
  // Missing clips keep their place in the entry list: three missing and one readable make 4.
  EXPECT_EQ(reader->entryCount(), 4);
}

TEST(ProjectReader, HostileValuesNeverLoad) {
  const std::string longName(300, 'x');
  // Only entry 0 is sound, and its track 2 has no section. The others each break one rule: 1 has
  // an unknown kind, 2 a negative start, 3 an end too large for 64 bits, 4 a name of 300
  // characters, 5 a track number of 7, and 6 an end before its start. The track section is out of
  // range too, but must not stop the project from opening.
  WriteText("hostile.rsp", Project(7, 2000, "[Track 0]\r\nType=9\r\nFlags=-1\r\nClips=99999\r\n",
                                   {{2, 3, Up("tone.wav"), 0, 1500, ""},
                                    {0, 99, Up("tone.wav"), 0, 1500, ""},
                                    {0, 1, Up("tone.wav"), 0, 1500, "Start=-5\r\n"},
                                    {0, 1, Up("tone.wav"), 0, 1500, "End=99999999999999999999\r\n"},
                                    {0, 1, longName, 0, 1500, ""},
                                    {7, 1, Up("tone.wav"), 0, 1500, ""},
                                    {0, 1, Up("tone.wav"), 1500, 0, ""}}));
  ProjectReaderPtr reader(ProjectReader::Create());
  ASSERT_TRUE(reader->Open(ProjectPath("hostile.rsp").c_str()));
  EXPECT_EQ(reader->entryCount(), 7);
  media::ProjectEntry e;
  EXPECT_TRUE(reader->loadEntry(0, &e));
  for (int n = 1; n < 7; ++n) EXPECT_FALSE(reader->loadEntry(n, &e)) << n;
  // An entry refused for its values is not reported as a missing clip.
  EXPECT_EQ(reader->missingCount(), 0);
  EXPECT_EQ(reader->streamMode(), 10);

  // Values that make the whole project unreadable.
  WriteText("too_many.rsp", "[Project]\r\nEntries=100000\r\n");
  // The length must be given because the text starts with a zero byte, at which a plain C string
  // would end. The 20 bytes are 3 of junk, 9 of heading, 2 of line break and 6 of "Kind=1".
  WriteText("junk.rsp", std::string("\x00\xff\x01[Entry 0]\r\nKind=1\r\n", 20));
  for (const char* name : {"too_many.rsp", "junk.rsp", "absent.rsp"}) {
    EXPECT_FALSE(reader->Open(ProjectPath(name).c_str())) << name;
    // The reader still had hostile.rsp open with 7 entries, so a failed Open must also drop the
    // previous project.
    EXPECT_FALSE(reader->isOpen());
    EXPECT_EQ(reader->entryCount(), 0);
  }
  EXPECT_FALSE(reader->Open(std::string(300, 'a').append(".rsp").c_str()));
  EXPECT_FALSE(reader->Open(""));
  EXPECT_FALSE(reader->Open(nullptr));
}

TEST(ProjectReader, RefusesProjectsThatContainThemselves) {
  const std::string clip = "HasAudio=1\r\n";
  WriteText("a.rsp", Project(1, 2000, kVideoTrack, {{0, 1, "b.rsp", 0, 2000, clip}}));
  // The first clip of b.rsp is readable, but a cycle still fails the whole project, whereas a
  // nested project that is absent is only listed as missing.
  WriteText("b.rsp", Project(2, 2000, kVideoTrack,
                             {{0, 1, Up("mpeg1_mp2.mpg"), 0, 1000, clip}, {0, 1, "a.rsp", 1000, 2000, clip}}));
  WriteText("self.rsp", Project(1, 2000, kVideoTrack, {{0, 1, "self.rsp", 0, 2000, clip}}));
  // The same file under another spelling of its name.
  const std::string respelt = std::string("sub") + Separator() + ".." + Separator() + "." + Separator() + "respelt.rsp";
  // Comparing the names as text would not find this cycle, since "respelt.rsp" and the longer
  // spelling differ; both must be reduced to the same file first.
  WriteText("respelt.rsp", Project(1, 2000, kVideoTrack, {{0, 1, respelt, 0, 2000, clip}}));
  // A nesting 9 deep (deep0 .. deep8) is too deep; 8 (deep1 .. deep8) is not.
  for (int i = 0; i < 8; ++i) {
    WriteText("deep" + std::to_string(i) + ".rsp",
              Project(1, 2000, kVideoTrack, {{0, 1, "deep" + std::to_string(i + 1) + ".rsp", 0, 2000, clip}}));
  }
  WriteText("deep8.rsp", Project(1, 2000, kVideoTrack, {{0, 1, Up("mpeg1_mp2.mpg"), 0, 2000, clip}}));
  // A project that names a clip twice is no cycle.
  WriteText("twice.rsp", Project(2, 2000, kVideoTrack,
                                 {{0, 1, "deep8.rsp", 0, 1000, clip}, {0, 1, "deep8.rsp", 1000, 2000, clip}}));

  struct Case {
    const char* project;
    bool opens;
  } cases[] = {{"a.rsp", false},     {"b.rsp", false},     {"self.rsp", false}, {"respelt.rsp", false},
               {"deep0.rsp", false}, {"deep1.rsp", true},  {"deep8.rsp", true}, {"twice.rsp", true}};
  ProjectReaderPtr reader(ProjectReader::Create());
  for (const Case& c : cases) {
    EXPECT_EQ(reader->Open(ProjectPath(c.project).c_str()), c.opens) << c.project;
    // The depth must return to 0 after refused opens too. deep1.rsp uses all 8 levels, so a single
    // level left over from deep0.rsp would make it fail.
    EXPECT_EQ(media::ProjectChain::Depth(), 0) << c.project;
  }
  ASSERT_TRUE(reader->Open(ProjectPath("deep1.rsp").c_str()));
  // The mode comes up through all the levels from the MPEG-1 clip in deep8.rsp, the same 4 that
  // inner.rsp gives for that clip.
  EXPECT_EQ(reader->streamMode(), 4);
  EXPECT_EQ(reader->missingCount(), 0);
}

TEST(ProjectReader, ReadsMpegFilesAsOneClipProjects) {
  // Expected results for one file. When opens is false the remaining values are not looked at.
  struct Case {
    const char* file;
    bool opens;
    int32_t mode;
    const char* extension;
    int32_t audioStreams;
    int32_t lastAudioId;
    int32_t entryKind;
    int32_t mode8Third;
  } cases[] = {
      {"two_audio.mpg", true, 8, "mpg", 2, 0xC1, 1, 0xE0},
      {"ps_mpeg2_ac3.mpg", true, 6, "mpg", 1, 0x80, 1, 0xE0},
      {"mpeg1_mp2.mpg", true, 4, "mpg", 1, 0xC0, 1, 0xE0},
      {"video.m2v", true, 3, "m2v", 0, 0, 1, 0xE0},
      {"sound.ac3", true, 9, "ac3", 1, 0x80, 3, 0},
      {"sound.mp2", true, 1, "mp2", 1, 0xC0, 3, 0},
      {"h264_aac.mp4", false, 0, "", 0, 0, 0, 0},  // not MPEG
      {"clip.ts", false, 0, "", 0, 0, 0, 0},
      {"tone.wav", false, 0, "", 0, 0, 0, 0},
      {"not_media.mpg", false, 0, "", 0, 0, 0, 0},
      {"nowhere.mpg", false, 0, "", 0, 0, 0, 0},
  };
  ProjectReaderPtr reader(ProjectReader::Create());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(reader->Open(Fixture(c.file).c_str()), c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(reader->streamMode(), c.mode);
    EXPECT_EQ(Extension(*reader), c.extension);
    EXPECT_EQ(reader->mode8Third(), c.mode8Third);
    ASSERT_EQ(reader->audioFormatCount(), c.audioStreams);
    AudioFormat a;
    if (c.audioStreams) {
      // The last stream is the one checked: index 1 for two_audio.mpg, index 0 where there is one.
      ASSERT_TRUE(reader->audioFormat(c.audioStreams - 1, &a));
      EXPECT_EQ(a.streamId, c.lastAudioId);
    }
    ASSERT_EQ(reader->entryCount(), 1);
    media::ProjectEntry e;
    ASSERT_TRUE(reader->loadEntry(0, &e));
    EXPECT_EQ(e.kind, c.entryKind);
    // Here the entry holds the full path that was opened, not a relative name as in a project
    // file.
    EXPECT_EQ(std::string(e.file), Fixture(c.file));
    // The clips last about 2 seconds, but audio comes in whole frames: at 48 kHz an AC-3 frame is
    // 32 ms, and 2 s would be 62.5 of them.
    EXPECT_NEAR(e.end(), 2.0, 0.1);
    EXPECT_NEAR(reader->length(), 2.0, 0.1);
  }
  // "m2v" needs 4 bytes with its terminator, so 3 must be refused and not cut short.
  char small[3];
  ASSERT_TRUE(reader->Open(Fixture("video.m2v").c_str()));
  EXPECT_FALSE(reader->ownExtension(small, sizeof small));
}

}  // namespace
