// discwright-write's command line and targets.

#include "WriteTool.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "discwright/profile/MediaProfile.h"

namespace writetool {

namespace {

struct TargetName {
  Target target;
  const char* name;
};
// Both lookups use this table. Target::None is not in it, so it has no name and no text can select
// it.
constexpr TargetName kTargets[] = {
    {Target::DvdPal, "dvd-pal"},   {Target::DvdNtsc, "dvd-ntsc"},   {Target::VcdPal, "vcd-pal"},
    {Target::VcdNtsc, "vcd-ntsc"}, {Target::SvcdPal, "svcd-pal"},   {Target::SvcdNtsc, "svcd-ntsc"},
    {Target::Mpeg1, "mpeg1"},      {Target::Mpeg2, "mpeg2"},         {Target::Audio, "audio"},
};

// A finite number of seconds, all of the text used.
bool parseSeconds(const char* text, double* out) {
  // strtod reads nothing from an empty text and leaves end on its terminator, which would pass
  // below as 0.
  if (!text || !*text) return false;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // Refuses trailing text as in "12s", and also "nan" and "inf", which strtod accepts. out is
  // written only on success.
  if (!end || *end || !std::isfinite(value) || value < 0 || value > 1e6) return false;
  *out = value;
  return true;
}

// MPEG audio Layer II, stereo, 224 kbit/s at rate.
void layer2Audio(AudioFormat& audio, int32_t rate) {
  // The format and its defaults are set first so that the values below have the last word.
  audio.setFormatCode(media::kFormatMpegAudio);
  audio.resetToDefaultMpegAudio();
  audio.mpegLayer = 2;
  audio.channels = 2;
  audio.sampleRate = rate;
  audio.bitRate = 224000;
  audio.streamId = media::kMpegAudioIdBase;
  audio.ac3Channels = 0;
}

// The standard frame rate nearest to rate (25 when rate is not a number).
double nearestStandardRate(double rate) {
  // Written as a negated test so that NaN is caught along with zero and negative rates.
  if (!(rate > 0)) return media::kPalRate;
  double best = media::kFrameRates[0];
  for (double r : media::kFrameRates) {
    // The comparison is strict, so of two equally near rates the earlier in the table stays.
    if (std::fabs(r - rate) < std::fabs(best - rate)) best = r;
  }
  return best;
}

// Hours, minutes and seconds, rounded to the nearest second: 3725.6 becomes 3726 and prints as
// 1:02:06. NaN and negative times print as 0:00:00.
std::string clock(double seconds) {
  if (!(seconds >= 0)) seconds = 0;
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

}  // namespace

// The match is exact, including case: "DVD-PAL" gives None.
Target targetOfName(const char* name) {
  if (!name) return Target::None;
  for (const TargetName& t : kTargets) {
    if (std::strcmp(t.name, name) == 0) return t.target;
  }
  return Target::None;
}

const char* nameOfTarget(Target target) {
  for (const TargetName& t : kTargets) {
    if (t.target == target) return t.name;
  }
  return "";
}

// Nothing ties this text to kTargets, parseArguments or the exit codes, so a change to any of them
// must be repeated here.
const char* usageText() {
  return "usage: discwright-write SOURCE OUTPUT --target TARGET [--range START END]\n"
         "                        [--stop-at PERCENT] [--second-output FILE] [--quiet]\n"
         "  SOURCE   an editor project (.rsp) or any clip the media library reads\n"
         "  OUTPUT   the file to write (replaced only once the new one is complete)\n"
         "  TARGET   dvd-pal, dvd-ntsc, vcd-pal, vcd-ntsc, svcd-pal, svcd-ntsc,\n"
         "           mpeg1, mpeg2 or audio\n"
         "  --range START END   write only this part of the title (seconds)\n"
         "  --stop-at PERCENT   stop at PERCENT (1-99), keeping the part written\n"
         "  --second-output FILE  the main audio also as an elementary file: .ac3 AC-3,\n"
         "                      .wav LPCM, any other extension MPEG audio Layer II\n"
         "exit codes: 0 complete; 1 usage; 2 no title for the target; 3 stopped;\n"
         "            4 output refused; 9 writer not made; 11-15 write failed\n";
}

// On failure error holds the message and args may be partly filled, so callers must not use it
// then. An option given twice takes its last value.
bool parseArguments(int argc, const char* const* argv, Arguments* args, std::string* error) {
  *args = Arguments();
  std::string positional[2];
  int positionals = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--target") == 0) {
      // The comma operator stores the message and then returns false; the other refusals below
      // work the same way.
      if (i + 1 >= argc) return *error = "--target needs a value", false;
      args->target = targetOfName(argv[++i]);
      if (args->target == Target::None) {
        return *error = std::string("unknown target \"") + argv[i] + "\"", false;
      }
    } else if (std::strcmp(a, "--range") == 0) {
      if (i + 2 >= argc) return *error = "--range needs START and END", false;
      // Both times go straight into args. Equal times are refused, so an accepted range is never
      // empty.
      if (!parseSeconds(argv[i + 1], &args->rangeStart) ||
          !parseSeconds(argv[i + 2], &args->rangeEnd) || args->rangeEnd <= args->rangeStart) {
        return *error = "--range needs two times in seconds, START below END", false;
      }
      args->hasRange = true;
      i += 2;
    } else if (std::strcmp(a, "--stop-at") == 0) {
      char* end = nullptr;
      // With no value following, end stays null and the test below refuses it. "50%" fails on the
      // text left over, and an empty value reads as 0, below the minimum.
      const long value = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
      if (i + 1 >= argc || !end || *end || value < 1 || value > 99) {
        return *error = "--stop-at needs a percentage from 1 to 99", false;
      }
      args->stopAt = static_cast<int>(value);
      ++i;
    } else if (std::strcmp(a, "--second-output") == 0) {
      if (i + 1 >= argc || !*argv[i + 1]) return *error = "--second-output needs a file", false;
      args->secondOutput = argv[++i];
    } else if (std::strcmp(a, "--quiet") == 0) {
      args->quiet = true;
    } else if (a[0] == '-' && a[1] == '-') {
      // Only two dashes mark an option; a name such as "-x" is taken as a path.
      return *error = std::string("unknown option ") + a, false;
    } else {
      if (positionals == 2) return *error = std::string("unexpected argument ") + a, false;
      positional[positionals++] = a;
    }
  }
  if (positionals < 2) return *error = "SOURCE and OUTPUT are needed", false;
  if (args->target == Target::None) return *error = "--target is needed", false;
  // Sizes must stay below the capacity to leave room for the terminating zero.
  if (positional[0].size() >= media::kPathCapacity || positional[1].size() >= media::kPathCapacity ||
      args->secondOutput.size() >= media::kPathCapacity) {
    return *error = "paths are limited to 259 characters", false;
  }
  args->source = positional[0];
  args->output = positional[1];
  return true;
}

// Returns false, with the profile untouched, when the title lacks the stream the target needs.
// Whether there is sound is noted before any field changes.
bool applyTarget(MediaProfile& p, Target target) {
  const bool hasVideo = p.videoStreamCount > 0;
  const bool hasAudio = p.audioStreamCount > 0;
  switch (target) {
    case Target::DvdPal:
    case Target::DvdNtsc:
    case Target::VcdPal:
    case Target::VcdNtsc: {
      if (!hasVideo) return false;
      const int32_t kind = target == Target::DvdPal    ? media::kPresetDvdPal
                           : target == Target::DvdNtsc ? media::kPresetDvdNtsc
                           : target == Target::VcdPal  ? media::kPresetVcdPal
                                                       : media::kPresetVcdNtsc;
      p.selectPreset(kind, 1);
      break;
    }
    case Target::SvcdPal:
    case Target::SvcdNtsc: {
      if (!hasVideo) return false;
      const bool pal = target == Target::SvcdPal;
      p.video.mpeg2 = 1;
      p.video.rateControl = 0;
      p.video.setSize(480, pal ? 576 : 480);
      p.video.frameRate = pal ? media::kPalRate : media::kNtscRate;
      p.video.bitRate = 2500000;
      // In MPEG-2 code 2 means a 4:3 picture, needed because 480 × 576 and 480 × 480 are not
      // stored in that shape.
      p.video.aspectCode = 2;
      p.bitRateCopy = p.video.bitRate;
      // About 0.6 seconds in both systems: 15 pictures at 25 per second, 18 at 29.97.
      p.gopLength = pal ? 15 : 18;
      p.bDistance = 2;
      layer2Audio(p.audio, 44100);
      p.setStreamMode(media::kModeSvcd);
      p.selectPreset(media::kPresetCustom, 0);
      break;
    }
    case Target::Mpeg1:
    case Target::Mpeg2: {
      if (!hasVideo) return false;
      const bool mpeg2 = target == Target::Mpeg2;
      int32_t w = p.video.width, h = p.video.height;
      // One side out of range replaces both: a 3840 × 2160 source becomes 352 × 288 and is not
      // scaled in proportion.
      if (w < 16 || h < 16 || w > 1920 || h > 1152) w = 352, h = 288;
      p.video.setMpeg2(mpeg2 ? 1 : 0);
      // Clears the lowest bit to make both sides even, as chroma at half size needs: 853 becomes
      // 852.
      p.video.setSize(w & ~1, h & ~1);
      p.video.frameRate = nearestStandardRate(p.video.frameRate);
      p.video.rateControl = 0;
      p.video.bitRate = mpeg2 ? 6000000 : 2000000;
      p.video.aspectCode = 1;  // square pixels: the picture keeps its own shape
      p.bitRateCopy = p.video.bitRate;
      p.gopLength = 12;
      p.bDistance = 2;
      layer2Audio(p.audio, AudioFormat::SupportedSampleRate(p.audio.sampleRate)
                               ? p.audio.sampleRate
                               : 48000);
      p.setStreamMode(mpeg2 ? media::kModeMpeg2Program : media::kModeMpeg1System);
      // Without sound the mode just set is replaced by the video-only one.
      if (!hasAudio) p.setStreamMode(mpeg2 ? media::kModeMpeg2Video : media::kModeMpeg1Video);
      p.selectPreset(media::kPresetCustom, 0);
      break;
    }
    case Target::Audio:
      if (!hasAudio) return false;
      layer2Audio(p.audio, 48000);
      p.setStreamMode(media::kModeAudioOnly);
      p.selectPreset(media::kPresetCustom, 0);
      break;
    case Target::None:
      return false;
  }
  return true;
}

bool applyRange(MediaProfile& p, double start, double end) {
  // NaN fails these comparisons as well, and nothing in the profile changes when a range is
  // refused.
  if (!(start >= 0) || !(end > start) || !std::isfinite(end)) return false;
  p.markStart = start;
  p.markEnd = end;
  p.setRangeStart(start);
  p.setRangeEnd(end);
  p.rangeSet = 1;
  p.setSelection(start, end);
  // The old estimates were for the earlier range, so they are dropped once the new one is in
  // place.
  p.clearEstimates();
  return true;
}

// Results 1 to 4 become exit codes 11 to 14, and anything higher becomes 15.
int exitCodeOfResult(int32_t code) {
  if (code == 0) return kExitDone;
  if (code < 0) return kExitInternal;
  if (code <= 4) return 10 + code;
  return 15;
}

std::string progressLine(int32_t basisPoints, double elapsed, double remaining) {
  if (basisPoints < 0) basisPoints = 0;
  if (basisPoints > 10000) basisPoints = 10000;
  char text[96];
  // The division rounds down, so 9999 basis points still show 99% and 100% appears only at 10000.
  std::snprintf(text, sizeof text, "%3d%%  %s written", basisPoints / 100, clock(elapsed).c_str());
  std::string line = text;
  // A negative, NaN or infinite remaining time means no estimate, and that part is left out.
  if (remaining >= 0 && std::isfinite(remaining)) line += ", " + clock(remaining) + " left";
  return line;
}

std::string temporaryName(const std::string& output) {
  size_t name = output.find_last_of("\\/");
  name = name == std::string::npos ? 0 : name + 1;
  const size_t dot = output.rfind('.');
  // A dot before the file name belongs to a folder: "my.films/out" becomes "my.films/out.partial",
  // while "a/film.mpg" becomes "a/film.partial.mpg" and keeps its extension last.
  if (dot == std::string::npos || dot < name) return output + ".partial";
  return output.substr(0, dot) + ".partial" + output.substr(dot);
}

}  // namespace writetool
