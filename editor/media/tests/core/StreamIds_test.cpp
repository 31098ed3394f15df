// The program-stream ids of a title's audio streams: added in the order of the ids asked,
// each family numbered from its first id without holes.
#include <gtest/gtest.h>

#include <vector>

#include "editor/media/core/MediaConstants.h"
#include "editor/media/core/StreamIds.h"

using namespace media;

namespace {

// Checks PlanStreamIds, which takes an audio family and a wanted id per stream and fills two
// arrays. The first lists the callers' indices in the order the streams are to be added, and the
// second holds, under each caller's index, the id that stream really gets. The table covers
// accepted plans, and the second test covers refusals, which must leave the outputs alone.
constexpr int32_t A = kAc3IdBase, L = kLpcmIdBase, M = kMpegAudioIdBase;

TEST(StreamIds, AddsInIdOrderAndNumbersEachFamilyWithoutHoles) {
  struct Case {
    const char* what;
    std::vector<int32_t> families, wanted, order, used;
  };
  const Case cases[] = {
      {"contiguous ids in order stay", {M, M, M}, {M, M + 1, M + 2}, {0, 1, 2}, {M, M + 1, M + 2}},
      {"contiguous ids out of order are added sorted", {M, M, M}, {M + 2, M, M + 1}, {1, 2, 0},
       {M + 2, M, M + 1}},
      {"holes close up", {M, M, M}, {M + 5, M + 1, M + 3}, {1, 2, 0}, {M + 2, M, M + 1}},
      {"families are numbered apart", {A, M, A, M}, {A + 3, M + 7, A + 1, M + 2}, {2, 0, 3, 1},
       {A + 1, M + 1, A, M}},
      {"LPCM beside MPEG audio", {L, M, L}, {L + 4, M, L + 2}, {2, 0, 1}, {L + 1, M, L}},
      {"an id outside its family goes after the family's others", {A, A, A}, {M, A + 6, A + 2},
       {2, 1, 0}, {A + 2, A + 1, A}},
      {"equal ids keep the callers' order", {M, M, M}, {M + 1, M + 1, M}, {2, 0, 1}, {M + 1, M + 2, M}},
      {"eight streams, reversed", {M, M, M, M, M, M, M, M},
       {M + 14, M + 12, M + 10, M + 8, M + 6, M + 4, M + 2, M}, {7, 6, 5, 4, 3, 2, 1, 0},
       {M + 7, M + 6, M + 5, M + 4, M + 3, M + 2, M + 1, M}},
      {"none", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t n = static_cast<int32_t>(c.families.size());
    // One element more than the streams, filled with -1, shows a write past the end. It also gives
    // the empty case real output arrays.
    std::vector<int32_t> order(c.families.size() + 1, -1), used(c.families.size() + 1, -1);
    ASSERT_TRUE(PlanStreamIds(c.families.data(), c.wanted.data(), n, order.data(), used.data()));
    EXPECT_EQ(std::vector<int32_t>(order.begin(), order.begin() + n), c.order);
    EXPECT_EQ(std::vector<int32_t>(used.begin(), used.begin() + n), c.used);
    EXPECT_EQ(order[n], -1);  // nothing written past the streams
    EXPECT_EQ(used[n], -1);
  }
}

TEST(StreamIds, RefusesUnknownFamiliesAndCounts) {
  // The second family is the video id, so the call must fail as a whole: the valid first stream
  // may not be written either.
  int32_t families[2] = {M, kVideoStreamId}, wanted[2] = {M, M}, order[2] = {-1, -1}, used[2] = {-1, -1};
  EXPECT_FALSE(PlanStreamIds(families, wanted, 2, order, used));
  EXPECT_EQ(order[0], -1);
  EXPECT_EQ(used[0], -1);
  families[1] = M;
  EXPECT_FALSE(PlanStreamIds(families, wanted, -1, order, used));
  // The arrays hold two entries, so a count of 33 has to be refused before any stream is read.
  EXPECT_FALSE(PlanStreamIds(families, wanted, 33, order, used));
  EXPECT_FALSE(PlanStreamIds(nullptr, wanted, 2, order, used));
  EXPECT_TRUE(PlanStreamIds(families, wanted, 2, order, used));
  // Both streams ask for M. The tie keeps the callers' order, so the second moves on to M + 1.
  EXPECT_EQ(used[0], M);
  EXPECT_EQ(used[1], M + 1);
}

}  // namespace
