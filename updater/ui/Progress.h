// What the main window shows about a check and a download, as text: sizes, the
// summary after a check, the size line, the percentage in the title, the speed line
// with the time left, and the day stamp written after every check. Pure text and
// arithmetic; the window only puts the results into its controls.
//
// Every function writes a terminated result into its buffer and never past it. Texts
// that a translator may replace (the status with the summary, the speed line) are
// only used as formats when they hold exactly the conversions of the built-in text;
// anything else falls back to the built-in text, so an override with a stray "%s"
// cannot make printf read an argument that is not there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace patchling {

// Built-in formats of the texts that carry a conversion (texts 106 and 121).
constexpr char kBuiltInSummaryStatus[] = "A newer version is available. (total size: %s)";
constexpr char kBuiltInSpeedLine[] = "Speed: %5.1f Kb/s    Remaining:";

// " %d bytes" below 1,024, " %.2f Kb" below 1,048,576, " %.2f Mb" from there on;
// always with the leading blank.
void FormatSizeText(int32_t bytes, char* out, size_t size);

// The size text of the total, and when part of it is already staged, `remainingJoin`
// (text 132) and the size text of what is left.
void FormatSummary(int32_t totalBytes, int32_t stagedBytes, const char* remainingJoin, char* out,
                   size_t size);

// Text 106 with the summary in place of its "%s" (the status line holds at most 127
// characters, so size is normally 128).
void FormatSummaryStatus(const char* statusFormat, const char* summary, char* out, size_t size);

// Where the progress bar (range 0..200 after a check) starts when part of the
// download is already staged: staged * 200 / total in 64-bit arithmetic; 0 without a
// total.
int32_t StagedProgressPosition(int32_t stagedBytes, int32_t totalBytes);

// "%.2f Mb / %.2f Mb": done and total in megabytes.
void FormatSizeLine(int32_t doneBytes, int32_t totalBytes, char* out, size_t size);

// "%d Kb / %d Kb" with the total in whole kilobytes in both places: the size line
// once every file is staged.
void FormatFinishedSizeLine(int32_t totalBytes, char* out, size_t size);

// done * 100 / total in 64-bit arithmetic, rounded toward zero; 0 without a total.
int32_t TitlePercentage(int32_t doneBytes, int32_t totalBytes);

// "%d%% - " followed by the built-in title.
void FormatProgressTitle(int32_t percentage, const char* builtInTitle, char* out, size_t size);

// The speed line: text 121 formatted with speed / 1024, then " ??" when no estimate
// is possible (a speed below 1 byte/s, or 100 hours or more left), otherwise the
// time left as " %0.2d:%0.2d:%0.2d". speed is in bytes per second, remaining in bytes.
void FormatSpeedLine(const char* speedFormat, double speed, int32_t remainingBytes, char* out,
                     size_t size);

// The speed sampler of the download display. It is fed every tick of the 100 ms
// timer; every 51st tick it takes a sample over the bytes moved since the previous
// one (without the files found already staged), taken as 5 seconds' worth.
struct SpeedSampler {
  int32_t tickCount = 0;
  int32_t lastSample = 0;

  // True when this tick took a sample: line then holds the new speed line.
  bool Tick(int32_t doneBytes, int32_t skippedBytes, int32_t totalBytes, const char* speedFormat,
            char* line, size_t size);
};

// Whether `format` holds exactly one conversion, of kind `conversion` ('s' or 'f'),
// with at most flags, a width and a precision of up to three digits each, and
// otherwise only literal text and "%%".
bool FormatHasOnlyConversion(const char* format, char conversion);

// The day stamp of the last check: (year - 2000) * 365 + month * 30 + day.
int32_t UpdateTimeStamp(int year, int month, int day);

// Text 114, "width,height" in pixels. False (leaving the values alone) when either
// number is missing, not positive or absurdly large.
bool ParseWindowSize(const char* text, int& width, int& height);

// Text 116, the character height of the window font in pixels; `fallback` when the
// text is not a positive number of a sensible size.
int ParseFontHeight(const char* text, int fallback);

// The last character (exclusive) of a link's range to read into a buffer of
// bufferSize bytes, where one character may take up to maxBytesPerChar bytes: the
// range is cut so that its text and the terminator always fit. An end of -1 ("to
// the end of the text") is cut the same way. Returns cpMin (nothing to read) for a
// negative start or an end before the start.
long LinkRangeEnd(long cpMin, long cpMax, size_t bufferSize, int maxBytesPerChar);

// Whether a link of the release notes may be opened: only "http:" and "https:"
// addresses (scheme in any case). A "file:" link to a share, or any other scheme,
// would have the shell run whatever it names.
bool IsWebLink(const char* address);

}  // namespace patchling
