#pragma once
// The header keys and track sections of an editor project (.rsp), read as text by
// DiscWright itself; the timeline entries come through the media library's project reader.
//
// Times in the project are integers: seconds = (number − kProjectTimeOffset) × kProjectUnit
// for the range, the frame rate is frames per second × 1000.

#include <cstdint>
#include <cstdio>
#include <string>

namespace project_text {

// The two constants of the project format: the unit of the stored integers (ms, and
// thousandths of a frame per second), and the offset of a stored time (divided by a frame
// rate it is one frame's length).
constexpr double kProjectUnit = 0.001;
constexpr double kProjectTimeOffset = 1.0;

constexpr const char* kHeaderSection = "[Project]";
constexpr const char* kFormatSection = "[Format]";
constexpr const char* kEntryCountKey = "Entries";
constexpr const char* kFrameRateKey = "FrameRate";
constexpr const char* kRateOptionKey = "RateOption";
constexpr const char* kRangeKey = "Range";
constexpr const char* kTrackTypeKey = "Type";
constexpr const char* kTrackFlagsKey = "Flags";
constexpr const char* kTrackClipsKey = "Clips";
// "[Track n]"
std::string trackHeader(int n);

// Longest line taken whole (longer lines are skipped whole, never read in pieces).
constexpr size_t kMaxLine = 259;

// The integer of keyText in the section whose header line contains sectionText: the key
// at the start of a line, followed by one separator, then a decimal number. −1 when the
// section or the key is missing (a following section header ends the search), or when no
// number follows. The file is rewound first.
int32_t findKeyValue(std::FILE* file, const char* sectionText, const char* keyText);
// The same for a text value (the rest of the line); false when not found.
bool findKeyText(std::FILE* file, const char* sectionText, const char* keyText, std::string* value);

// For tracks 0 to 3, the flags of the track's section (0 when absent or not positive).
// False when the file cannot be opened (all four are 0 then).
bool readTrackFlags(const char* path, int32_t flags[4]);

// The three lines right after track n's header: type (1 to 5), flags, clip count.
struct TrackHeader {
  int32_t type = 0;
  int32_t flags = 0;
  int32_t clips = 0;
};
// False unless the header exists and the type, flags and clip-count lines follow it, in
// that order (comments skipped), with a type of 1 to 5, flags ≥ 0 and a count ≥ 1.
bool readTrackHeader(std::FILE* file, int n, TrackHeader* out);

// Two numbers separated by blanks; false for anything else.
bool parseRange(const std::string& text, int64_t* first, int64_t* second);

// The project's frame rate in frames per second: the stored integer × the unit; a
// missing value or one outside (0, 120] frames per second gives 30000/1001.
double storedFrameRate(int32_t stored);

}  // namespace project_text

// Values of the editor's numbered settings that the analysis and the edit lists read
// (setting 524: the host flag; 525: mix the audio tracks; 528: the bit-rate allowance of the
// pass-through test). The library's start-up connects the editor's setting service; without
// one, the editor's defaults answer.
namespace host_settings {
using Source = intptr_t (*)(int n);
void setSource(Source source);
intptr_t value(int n);
}  // namespace host_settings
