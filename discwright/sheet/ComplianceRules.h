#pragma once
// The rules that keep a title's profile within the disc format the user picked and the
// choices the user locked for every title. Pure functions over the profile and the
// configuration (whose seven lock fields persist from run to run); they never show a
// message, they correct the profile or relabel it as a custom preset.

#include <cstdint>

class MediaProfile;
struct AuthoringConfig;

// The frame-rate family of a profile: 480-line (30000/1001), 576-line (25) or none.
enum class RateFamily { None, Lines480, Lines576 };
RateFamily rateFamilyOf(double frameRate);

// Relabels the profile custom when its rate belongs to neither family; drops stream
// mode 5 to 4 and 7 to 6 (relabelled custom) when the disc validators refuse it; keeps
// preset kind 3 or 4 only for a 720-pixel MPEG-2 picture of the kind's family and height
// at no more than 9,802,000 bit/s, with 48 kHz audio when it has audio.
void checkProfileAgainstPreset(MediaProfile& profile);

// Applies the locked video type, audio format and channel count to the profile and the
// audio rules that follow from them.
void normaliseProfile(MediaProfile& profile, const AuthoringConfig& config);

// The DVD test: a title that is written as a DVD-ready program stream.
bool passesDvdTest(const MediaProfile& profile);

// Clears the video lock (video) and the audio and channel locks (audio). The sheet calls
// it for the pages that exist and then lets them show their boxes unticked.
void releaseLocks(AuthoringConfig& config, bool video, bool audio);

// What choosing a stream mode on the disc page means for the profile and the sheet's
// tabs. Audio-only modes disable the video tab, video-only modes the audio tab; mode 4
// turns AC-3 or LPCM audio into MPEG audio Layer II; mode 5 uses the second bit-rate
// field. The sheet then releases both locks.
struct StreamModeChoice {
  bool videoTab = true;
  bool audioTab = true;
  bool reloadAudioPage = false;  // the audio page shows the profile anew
};
StreamModeChoice applyStreamModeChoice(MediaProfile& profile, int32_t mode);

// Copies the output choice of source into target: the stream mode (when source has one),
// the preset label, the video and audio targets, the group of pictures and the values of
// stream mode 8, each through its validating setter.
void carryOverOutputChoice(MediaProfile& target, const MediaProfile& source);
