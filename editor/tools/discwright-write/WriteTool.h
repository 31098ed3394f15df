#pragma once
// discwright-write: the command line, the targets it names and what they make of a title's
// profile, the exit codes and the progress line. Windows-free; main_win.cpp runs it.
//
//   discwright-write SOURCE OUTPUT --target T [--range START END] [--stop-at PERCENT]
//                    [--second-output FILE]

#include <cstdint>
#include <string>

class MediaProfile;

namespace writetool {

enum class Target { None, DvdPal, DvdNtsc, VcdPal, VcdNtsc, SvcdPal, SvcdNtsc, Mpeg1, Mpeg2, Audio };

// "dvd-pal" ... "audio"; Target::None for any other text.
Target targetOfName(const char* name);
const char* nameOfTarget(Target target);

struct Arguments {
  std::string source;
  std::string output;
  Target target = Target::None;
  bool hasRange = false;
  double rangeStart = 0;
  double rangeEnd = 0;
  // Stops as the stop question's "no" answer once the progress reaches it (1-99): the file
  // keeps what was written. 0: not used.
  int stopAt = 0;
  bool quiet = false;
  // The title's main audio written again into this elementary file (the profile's second
  // output path); empty: none.
  std::string secondOutput;
};

// Parses argv[1..]: true with args filled, or false with a message in error.
bool parseArguments(int argc, const char* const* argv, Arguments* args, std::string* error);
const char* usageText();

// Applies the target's output choice to an analysed profile (as the export dialog's presets
// do): the built-in DVD and VCD presets; SVCD as MPEG-2 480×576 at 25 or 480×480 at
// 30000/1001; MPEG-1 and MPEG-2 files at the source's picture size and nearest standard
// frame rate; audio as an MPEG audio Layer II file. False when the target needs video and
// the source has none, or audio and it has none.
bool applyTarget(MediaProfile& profile, Target target);

// Sets the range to write (seconds on the title's timeline): the marks, the host's range
// and the selection. False (nothing changed) unless 0 <= start < end.
bool applyRange(MediaProfile& profile, double start, double end);

// Exit codes.
constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;
constexpr int kExitNoTitle = 2;    // the source gives no title for the target
constexpr int kExitStopped = 3;    // stopped: the file holds the part written
constexpr int kExitRefused = 4;    // the output path, its folder or the free space refused
constexpr int kExitInternal = 9;   // the writer could not be made (result -1)
// The write job's result codes 1-4 give 11-14, any other 15.
int exitCodeOfResult(int32_t code);

// "  42%  0:01:05 written, 0:01:30 left" (the time left only when known).
std::string progressLine(int32_t basisPoints, double elapsed, double remaining);

// The name the output is written under until it is complete: "<stem>.partial.<ext>" beside
// it (the extension kept, as the multiplexer picks containers by it).
std::string temporaryName(const std::string& output);

}  // namespace writetool
