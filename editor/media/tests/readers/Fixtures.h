#pragma once
// Where the test clips are: $MEDIA_FIXTURES, else the build's media-fixtures folder. The
// native build makes them there itself with tests/make-fixtures (Debian's ffmpeg); the
// Windows build under Wine reads what the native side made (scripts/test sets the
// variable). Unix paths become Wine's Z: paths on Windows.

#include <string>

#include "testing/support/FixtureFolder.h"

namespace media_test {

using testsupport::NativeFolder;
using testsupport::Separator;

inline const std::string& FixtureDir() {
  static const std::string dir =
      testsupport::PrepareFixtureFolder("MEDIA_FIXTURES", MEDIA_TEST_FIXTURE_DIR, MEDIA_FIXTURE_SCRIPT);
  return dir;
}

inline std::string Fixture(const std::string& name) { return FixtureDir() + Separator() + name; }

}  // namespace media_test
