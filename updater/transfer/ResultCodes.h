// Result codes of a download run and of the check-and-download flow.
#pragma once

#include <cstdint>

namespace patchling {

enum : int32_t {
  kResultDone = 0,           // all files staged (or the manifest fetched)
  kResultNothingToDo = 1,    // set by the check flow only
  kResultStopped = 2,        // stopped by the user
  kResultUnreachable = 3,    // the server could not be reached
  kResultFailed = 4,         // a transfer, unpacking or digest failed
  kResultCannotSave = 5,     // the staging folder could not be written
};

}  // namespace patchling
