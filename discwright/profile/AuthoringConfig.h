#pragma once
// DiscWright's remembered choices: the main window's place and page, the last source and
// output files, frame-size and bit-rate limits, the encoding dialog's defaults and the
// locks that impose one target on every title. One process-wide record, loaded from
// DiscWright.cfg in the editor's settings folder at start-up and saved at shutdown.
//
// The file: three header lines (the first and third alike), 30 "Key=values" lines in key
// order, a trailer line; CR LF written, CR, LF or CR LF read; '#' and "//" lines are
// comments. Every number is checked against its domain (out of range keeps the value it
// had), texts longer than a path are ignored, lines over 1,023 characters are skipped
// whole, reals are written and read locale-free.
//
// The record is trivially destructible: nothing of it runs at process exit.

#include <cstddef>
#include <cstdint>
#include <string>

struct AuthoringConfig {
  static constexpr size_t kTextCapacity = 260;  // texts of at most 259 characters
  static constexpr size_t kMaxLine = 1023;
  static constexpr int kKeyCount = 30;

  int32_t sheetX = 0, sheetY = 0;                                   // key 0
  int32_t activePage = 3;                                           // key 1 (0..3)
  uint8_t layoutFlag = 0;                                           // key 21 (0/1)
  char lastSourceFolder[kTextCapacity] = {};                        // key 2
  char spareFolder[kTextCapacity] = {};                             // key 3
  char lastSourceFile[kTextCapacity] = {};                          // key 4
  char outputFolder[kTextCapacity] = {};                            // key 5
  char lastOutputFile[kTextCapacity] = {};                          // key 6
  char secondOutputText[kTextCapacity] = {};                        // key 7
  int32_t spare1 = 0;                                               // key 8 (1..10)
  int32_t secondOutputWanted = 0;                                   // key 9
  int32_t spare2 = 0, spare3 = 0;                                   // key 10
  int32_t spare4 = 0;                                               // key 11
  int32_t spare5 = 1;                                               // key 12
  int32_t smallWidth = 352, smallHeight = 240;                      // key 13
  int32_t fullWidth = 720, fullHeight = 480;
  double spareRate = 30000.0 / 1001.0;                              // key 14
  int32_t spareRates[5] = {0, 1150000, 2600000, 2000000, 4000000};  // key 15: V1 V2 V4 V3 V5
  int32_t gopPair[2] = {12, 2};                                     // key 16
  int32_t minWidth = 16, maxWidth = 4095, minHeight = 16, maxHeight = 2048;  // key 17
  int32_t minBitRate = 8192, maxBitRate = 100000000;
  int32_t minBitRateCopy = 65536, maxBitRateCopy = 100000000;
  int32_t spareAudio[5] = {0, 2, 2, 44100, 224000};                 // key 18
  int32_t encoderDefaults[8] = {0, 7, 7, 15, 15, 0, 15, 3};         // key 19
  int32_t encoderDefault9 = 0;                                      // key 22
  int32_t outputOption = 1;                                         // key 20
  // The locks that impose one target on every title.
  int32_t videoLocked = 0;     // key 23
  int32_t audioLocked = 0;     // key 24
  int32_t channelsLocked = 0;  // key 29
  int32_t videoMpeg2 = 0;      // key 25 (0/1)
  int32_t audioFormat = 0;     // key 26 (0, 1, 9, 10)
  int32_t channelCount = 0;    // key 27 (0, 1, 2, 6)
  int32_t mpegAudioMode = 0;   // key 28 (0, 1, 2)

  // Every field back to its default.
  void reset() { *this = AuthoringConfig(); }

  // Reads path over the current values (keys missing from the file keep theirs). False
  // when the file cannot be read (nothing changes).
  bool load(const char* path);
  // Replaces the file at path atomically; false (old file kept) when that fails.
  bool save(const char* path) const;
  void loadText(const char* text, size_t size);
  std::string saveText() const;

  // Trimmed path and its folder part; false (nothing stored) for null, empty, overlong
  // or multi-line texts.
  bool setSourceFile(const char* path);
  bool setOutputFile(const char* path);
  bool setSecondOutputText(const char* text);

  // The texts of the keys, in key order ("SheetPosition=" ...).
  static const char* KeyText(int key);
};

// The process-wide record and its file, used by the library's start-up and shutdown.
AuthoringConfig& TheAuthoringConfig();
constexpr const char kAuthoringConfigFileName[] = "DiscWright.cfg";
// Sets the record to its defaults, remembers path for the save and loads the file at path
// (when it can be read). Null or empty path: defaults only, and no save later.
void StartAuthoringConfig(const char* path);
// Saves the record to the remembered path; false when there is none or the save failed.
bool SaveAuthoringConfig();
// The remembered path ("" when none).
const char* AuthoringConfigPath();
