// A clip's volume as the audio renderer applies it: per cent of the level, saturating at
// full scale, for every volume a project entry may ask for and beyond.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "discwright/host/EditList.h"
#include "editor/media/ffmpeg/AudioRenderer.h"

namespace {

TEST(ScaleVolume, LevelsAndSaturation) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> in = {0.0f, 0.25f, -0.25f, 0.5f, -0.8f, 1.0f, -1.0f, nan};
  struct Case {
    int32_t percent;
    float gain;  // what the level is multiplied by before saturation
  } cases[] = {
      {100, 1.0f},   {50, 0.5f},  {0, 0.0f},  {200, 2.0f}, {1000, 10.0f},
      {-5, 0.0f},    // below 0: silence
      {100000, 10.0f},  // above the most a project allows: the most
      {2147483647, 10.0f}, {-2147483647 - 1, 0.0f},
  };
  for (const Case& c : cases) {
    std::vector<float> samples = in;
    media::ScaleVolume(samples.data(), samples.size(), c.percent);
    for (size_t i = 0; i < in.size(); ++i) {
      if (std::isnan(in[i])) {
        // Left alone at 100 (nothing is touched), silence otherwise.
        if (c.percent != media::EditSegment::kVolumeUnchanged) {
          EXPECT_EQ(samples[i], 0.0f) << c.percent;
        }
        continue;
      }
      const float want = std::fmax(-1.0f, std::fmin(1.0f, in[i] * c.gain));
      EXPECT_FLOAT_EQ(samples[i], want) << c.percent << " % of " << in[i];
      EXPECT_LE(std::fabs(samples[i]), 1.0f) << c.percent;
    }
  }
}

TEST(ScaleVolume, HalfTheLevelIsAboutSixDecibelsDown) {
  // A full-scale sine at 50 %: its power falls by 20·log10(2) ≈ 6.02 dB.
  std::vector<float> tone(4800);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(std::sin(2 * 3.14159265358979323846 * 440 * i / 48000.0));
  std::vector<float> half = tone;
  media::ScaleVolume(half.data(), half.size(), 50);
  double p0 = 0, p1 = 0;
  for (size_t i = 0; i < tone.size(); ++i) p0 += tone[i] * tone[i], p1 += half[i] * half[i];
  EXPECT_NEAR(10 * std::log10(p1 / p0), -6.02, 0.01);
}

}  // namespace
