#pragma once
// One title of the disc project: the record each row of the title list owns. Copies are
// deep (both texts and the profile), which is what moving a row relies on.

#include <cstdint>
#include <string>

#include "discwright/profile/MediaProfile.h"

struct TitleEntry {
  int32_t position = -1;      // wanted row when inserted; negative or past the end = append
  std::string name;           // the title's source file, text of column 0
  std::string outputPath;     // the file to produce, text of column 1
  int32_t ownerValue = 0;     // kept for the owner, copied unchanged
  int32_t profileFlags = 0;   // copy of profile.rangeSet: the title uses its marked range
  int32_t checkState = 0;     // the row's check box when the entry was taken from the list
  int32_t marked = 0;         // insert the row selected and with image 2
  MediaProfile profile;
  int32_t profileReady = 0;   // the profile is bound to the title's source and output
  int32_t profileChanged = 0; // settings were applied to the row after it was added
};
