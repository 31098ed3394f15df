// media_mux: writes a title through the media library's multiplexer from edit lists given
// on the command line, for the output checks of tests/check-mux (and for work by hand).
//
//   media_mux OUTPUT --target NAME [--range A B] [--stop-at PERMILLE] [--write-limit BYTES]
//             [--vbr] [--video SEG]... [--audio SEG]...
//   SEG: gap:LENGTH | FILE@IN+LENGTH[~TRANSOUT] (seconds); a video "FILE" may be a still
//   NAME: dvd-pal dvd-ntsc vcd-pal vcd-ntsc svcd-pal svcd-ntsc mpeg1 mpeg2 mp2 ac3 wav
//         dvd-multi (mode 8: each --audio2 SEG list is a second stream)
//   --audio-id ID       the main audio stream's program-stream id (0x.. or decimal)
//   --extra ID SEG      appends SEG to the extra audio stream asking for id ID (made on
//                       its first use; AC-3 for 0x80-0x87, LPCM for 0xA0-0xA7, else MPEG
//                       audio), after the --audio2 stream; at most 8 streams in all
//
// Prints "estimate BYTES" (the lists' size estimate), "stream N id 0xID" for each audio
// stream of a program stream after the open, then "written BYTES" and exits 0 when the
// multiplexer ends; exits 1 with the error code on failure, 2 on a usage error.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "discwright/host/MediaLibrary.h"

namespace {

bool ParseSegment(const char* text, media::EditSegment* s) {
  *s = media::EditSegment();
  if (std::strncmp(text, "gap:", 4) == 0) {
    s->kind = media::EditSegment::kGap;
    s->length = std::atof(text + 4);
    return s->length > 0;
  }
  std::string t(text);
  // The last @ and the last + are the separators, so a file name may contain either sign itself.
  const size_t at = t.rfind('@');
  const size_t plus = t.rfind('+');
  if (at == std::string::npos || plus == std::string::npos || plus < at) return false;
  const std::string file = t.substr(0, at);
  // The name needs one byte more for its terminator, which the copy below includes.
  if (file.size() >= sizeof s->file) return false;
  std::memcpy(s->file, file.c_str(), file.size() + 1);
  // atof stops at the first character that cannot belong to the number, so in 1.5+2~0.5 it reads
  // 1.5 here and 2 on the next line without the text being cut up.
  s->inPoint = std::atof(t.c_str() + at + 1);
  s->length = std::atof(t.c_str() + plus + 1);
  const size_t tilde = t.rfind('~');
  // A tilde before the + belongs to the file name, as in a~1.mpg@0+2, and sets no transition.
  if (tilde != std::string::npos && tilde > plus) s->transOut = std::atof(t.c_str() + tilde + 1);
  return s->length > 0;
}

// Writes the settings shared by the targets first and lets the branch for the name override them.
// It also puts rateControl back to 0, so --vbr takes effect only after --target on the command
// line. An unknown name returns false with the shared settings already written.
bool SetTarget(const std::string& name, MediaDescription* p) {
  VideoFormat& v = p->video;
  AudioFormat& a = p->audio;
  // Only names containing pal get 25 frames per second here. dvd-multi, mpeg1 and mpeg2 do not
  // contain it and set 25 in their own branches.
  const bool pal = name.find("pal") != std::string::npos;
  v.setFrameRate(pal ? 25.0 : 30000.0 / 1001);
  v.rateControl = 0;
  p->gopLength = pal ? 15 : 18;
  p->bDistance = 2;
  a.resetToDefaultMpegAudio();
  if (name == "dvd-pal" || name == "dvd-ntsc" || name == "dvd-multi") {
    p->setStreamMode(name == "dvd-multi" ? media::kModeMultiAudio : media::kModeMpeg2Program);
    v.setMpeg2(1);
    // The condition groups as (pal or dvd-multi), so dvd-multi gets 576 lines although its name
    // lacks pal.
    v.setSize(720, pal || name == "dvd-multi" ? 576 : 480);
    if (name == "dvd-multi") v.setFrameRate(25);
    v.setBitRate(6000000);
    v.setAspectCode(2);
    a.ac3DefaultStep();
    // Set after the AC-3 step, so 448000 stands whatever rate that step chose.
    a.setBitRate(448000);
  } else if (name == "vcd-pal" || name == "vcd-ntsc") {
    p->setStreamMode(media::kModeVcd);
    v.setMpeg2(0);
    v.setSize(352, pal ? 288 : 240);
    v.setBitRate(1150000);
    v.setAspectCode(pal ? 8 : 12);
    a.setSampleRate(44100);
    a.setBitRate(224000);
  } else if (name == "svcd-pal" || name == "svcd-ntsc") {
    p->setStreamMode(media::kModeSvcd);
    v.setMpeg2(1);
    v.setSize(480, pal ? 576 : 480);
    v.setBitRate(2400000);
    v.setAspectCode(2);
    a.setSampleRate(44100);
    a.setBitRate(224000);
  } else if (name == "mpeg1") {
    p->setStreamMode(media::kModeMpeg1System);
    v.setMpeg2(0);
    v.setSize(352, 288);
    v.setFrameRate(25);
    v.setBitRate(1500000);
    v.setAspectCode(1);
    a.setSampleRate(44100);
    a.setBitRate(192000);
  } else if (name == "mpeg2") {
    p->setStreamMode(media::kModeMpeg2Video);
    v.setMpeg2(1);
    v.setSize(720, 576);
    v.setFrameRate(25);
    v.setBitRate(5000000);
  } else if (name == "mp2") {
    p->setStreamMode(media::kModeAudioOnly);
    a.setSampleRate(48000);
    a.setBitRate(192000);
  } else if (name == "ac3") {
    p->setStreamMode(media::kModeAc3Only);
    a.ac3DefaultStep();
  } else if (name == "wav") {
    p->setStreamMode(media::kModeLpcmOnly);
    a.setFormatCode(media::kFormatLpcm);
    a.setSampleRate(48000);
    // These two fields replace the MPEG audio values left by the reset at the top.
    a.bitRate = 1536000;
    a.mpegLayer = 0;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Applies the arguments strictly in order, then finishes the lists, prints the estimate, opens the
// multiplexer and steps it to its end. Stream i has its list, source and record at index i of
// three parallel arrays.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: media_mux OUTPUT --target NAME [options] [--video SEG]... [--audio SEG]...\n");
    return 2;
  }
  MediaDescription profile;
  if (!profile.setOutputPath(argv[1], nullptr)) return 2;
  EditListPtr video(EditList::Create());
  EditListPtr audio(EditList::Create());
  EditListPtr audio2(EditList::Create());
  struct Extra {
    int32_t id;
    EditListPtr list;
  };
  std::vector<Extra> extras;
  // -1 stands for not given: the loop below then never stops early, and the write limit is passed
  // on as it is.
  int stopAt = -1;
  int64_t writeLimit = -1;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that lacks its value matches no branch and ends up in the last one as a bad
    // argument, so argv is not read past its end.
    const bool hasValue = i + 1 < argc;
    media::EditSegment s;
    if (arg == "--target" && hasValue) {
      if (!SetTarget(argv[++i], &profile)) return 2;
    } else if (arg == "--range" && i + 2 < argc) {
      profile.setRangeStart(std::atof(argv[i + 1]));
      profile.setRangeEnd(std::atof(argv[i + 2]));
      profile.rangeSet = 1;
      i += 2;
    } else if (arg == "--vbr") {
      profile.video.rateControl = 1;
    } else if (arg == "--stop-at" && hasValue) {
      stopAt = std::atoi(argv[++i]);
    } else if (arg == "--write-limit" && hasValue) {
      writeLimit = std::atoll(argv[++i]);
    } else if (arg == "--audio-id" && hasValue) {
      // Base 0 lets the prefix decide: 0x81 and 129 give the same id, while a leading 0 means
      // octal.
      profile.audio.streamId = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 0));
    } else if (arg == "--extra" && i + 2 < argc) {
      const int32_t id = static_cast<int32_t>(std::strtol(argv[i + 1], nullptr, 0));
      if (!ParseSegment(argv[i + 2], &s)) return 2;
      i += 2;
      Extra* extra = nullptr;
      // An id is added only when it is not found, so at most one element matches and the loop
      // cannot pick between two.
      for (Extra& e : extras) extra = e.id == id ? &e : extra;
      if (!extra) {
        // Two places stay reserved for --audio and --audio2, whether they are used or not. With 8
        // streams in all that leaves six extra ids.
        if (extras.size() >= media::kMaxMuxAudioStreams - 2) return 2;
        extras.push_back(Extra{id, EditListPtr(EditList::Create())});
        // Taken after push_back, because growing the vector moves its elements. The pointer is not
        // kept beyond this argument.
        extra = &extras.back();
      }
      if (!extra->list->append(s)) return 2;
    } else if ((arg == "--video" || arg == "--audio" || arg == "--audio2") && hasValue) {
      if (!ParseSegment(argv[++i], &s)) return 2;
      EditList* list = arg == "--video" ? video.get() : arg == "--audio" ? audio.get() : audio2.get();
      if (!list->append(s)) return 2;
    } else {
      std::fprintf(stderr, "media_mux: bad argument %s\n", arg.c_str());
      return 2;
    }
  }
  // Each list is finished after its last append and before it is measured or opened.
  video->finish();
  audio->finish();
  audio2->finish();
  for (Extra& e : extras) e.list->finish();
  const int32_t mode = profile.streamMode;
  const bool hasVideo = video->count() > 0;
  // The video sets the title's length; without one the main audio list does.
  const double title = hasVideo ? video->totalLength() : audio->totalLength();
  const double from = profile.rangeSet ? profile.markIn : 0;
  const double to = profile.rangeSet ? profile.markOut : title;
  int64_t estimate = 0;
  if (hasVideo) estimate += video->sizeEstimate(from, to, &profile.video, nullptr, mode);
  if (audio->count()) estimate += audio->sizeEstimate(from, to, nullptr, &profile.audio, mode);
  AudioFormat records[media::kMaxMuxAudioStreams];
  // Places not named here start as null. The extras are written over them further down.
  const EditList* lists[media::kMaxMuxAudioStreams] = {audio.get(), audio2.get()};
  records[0] = records[1] = profile.audio;
  // A second list counts as two streams even if the first is empty, because its index stays 1.
  int32_t audioCount = audio2->count() ? 2 : audio->count() ? 1 : 0;
  if (audio2->count()) {
    records[1].resetToDefaultMpegAudio();
    records[1].setSampleRate(48000);
    estimate += audio2->sizeEstimate(from, to, nullptr, &records[1], mode);
  }
  if (!extras.empty() && audioCount < 2) audioCount = 2;  // an empty --audio2 stays out
  // Without --audio2 the extras start at index 1, over its empty list. Two extras then take 1 and
  // 2, extraAt ends at 3, and that becomes the stream count.
  int32_t extraAt = audio2->count() ? 2 : 1;
  for (Extra& e : extras) {
    AudioFormat& r = records[extraAt];
    r = profile.audio;
    // The upper bound is exclusive: 0x87 is still AC-3, while 0x88 falls through to MPEG audio.
    if (e.id >= media::kAc3IdBase && e.id < media::kAc3IdBase + media::kIdsPerFamily) {
      r.ac3DefaultStep();
    } else if (e.id >= media::kLpcmIdBase && e.id < media::kLpcmIdBase + media::kIdsPerFamily) {
      r.setFormatCode(media::kFormatLpcm);
      r.setSampleRate(48000);
      r.bitRate = 1536000;
      r.mpegLayer = 0;
    } else {
      r.resetToDefaultMpegAudio();
      r.setSampleRate(48000);
    }
    // Set after the format steps, so the requested id replaces the one copied from the main audio
    // and anything those steps wrote.
    r.streamId = e.id;
    lists[extraAt] = e.list.get();
    estimate += e.list->sizeEstimate(from, to, nullptr, &r, mode);
    ++extraAt;
  }
  if (!extras.empty()) audioCount = extraAt;
  std::printf("estimate %lld\n", static_cast<long long>(estimate));

  VideoSource videoSource(nullptr, profile.video.width, profile.video.height, profile.video.frameRate);
  // audioSources owns the objects and sources holds the plain pointers that open takes. Both are
  // declared before mux and so outlive it, since locals are destroyed in reverse order.
  std::unique_ptr<AudioSource> audioSources[media::kMaxMuxAudioStreams];
  AudioSource* sources[media::kMaxMuxAudioStreams] = {};
  for (int32_t i = 0; i < media::kMaxMuxAudioStreams; ++i) {
    audioSources[i].reset(new AudioSource(nullptr, 0));
    sources[i] = audioSources[i].get();
  }
  MultiplexerPtr mux(Multiplexer::Create());
  // Only the two DVD modes go through these steps, and they must run before open reads the
  // profile.
  if (mode == media::kModeMpeg2Program || mode == media::kModeMultiAudio) {
    mux->prepareProfile(&profile);
    mux->prepareContainer(&profile);
  }
  mux->optionStep();
  mux->setWriteLimit(writeLimit);
  // Without video both the list and its source are passed as null, not as an empty list.
  int32_t rc = mux->open(&profile, hasVideo ? video.get() : nullptr, hasVideo ? &videoSource : nullptr,
                         audioCount, lists, sources, records);
  video.reset();  // the multiplexer keeps its own copy
  if (rc != 0) {
    std::printf("open error %d\n", rc);
    return 1;
  }
  for (int32_t i = 0; i < audioCount; ++i) {
    const int32_t id = mux->audioStreamId(i);
    // A stream with id 0 is left out of the output.
    if (id) std::printf("stream %d id 0x%X\n", i, id);
  }
  // Starts below zero so that a first progress of 0 passes the check for going backwards.
  int32_t last = -1;
  for (;;) {
    int32_t r = mux->step();
    const int32_t p = mux->progress();
    // Progress may stand still but not fall, and it may not pass kProgressEnd. This is checked
    // after each step, including the one that ends or fails.
    if (p < last || p > media::kProgressEnd) {
      std::printf("progress went from %d to %d\n", last, p);
      return 1;
    }
    last = p;
    // Progress counts ten units per permille, so --stop-at 500 takes effect from 5000. lastStep is
    // called only while the multiplexer would go on, and its result replaces r, so the tests below
    // treat it like that of a normal step.
    if (stopAt >= 0 && r == Multiplexer::kContinue && p >= stopAt * 10) r = mux->lastStep();
    if (r == Multiplexer::kEnd) break;
    if (r == Multiplexer::kError) {
      std::printf("error %d\n", mux->error());
      return 1;
    }
  }
  // Room for 64 by 48 pixels of three bytes, 9216 in all; the row length passed below is 64 * 3 =
  // 192 bytes and must match.
  uint8_t picture[64 * 48 * 3];
  std::printf("written %lld progress %d picture %d\n", static_cast<long long>(mux->bytesWritten()),
              mux->progress(), mux->currentPicture(picture, 64, 48, 64 * 3) ? 1 : 0);
  return 0;
}
