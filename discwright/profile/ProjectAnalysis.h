#pragma once
// Project analysis: fills a title's profile from its project file (or a single clip, read
// as a one-entry project): how many video and audio clips it has, which video and audio
// formats dominate, the frame rate, a marked range, whether the title is one file that
// could be passed through, how many audio streams the clips offer, and the stream mode.

#include <cstdint>

class MediaProfile;

// 0 when the project held at least one video or audio stream, 1 otherwise (also when the
// file does not exist, which leaves the profile untouched).
int analyseProject(MediaProfile& profile, const char* path);

// set = 0 clears the range (the host's start and end, rangeSet). Otherwise reads the range
// key of the project at path: the host's start and end, rangeSet = 1 and the selection
// from start to one frame before the end. A project without a valid range changes nothing.
void readRange(MediaProfile& profile, const char* path, int set);

// The frame rate an analysed project's stored rate gives: 30000/1001, 60000/1001 and
// 24000/1001 exactly when within ε, else the rate as computed.
double snapAnalysedRate(double rate);
