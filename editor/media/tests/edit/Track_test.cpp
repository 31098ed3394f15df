// Tracks and the track container: entries, their queries, the track check, slots.

#include "discwright/host/Track.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/media/tests/readers/Fixtures.h"

namespace {

// Makes an entry with its times in milliseconds; fields not named here keep their defaults.
// clip.mpg is just a name that the tests store, not a fixture they open.
media::ProjectEntry Entry(int32_t kind, int64_t startMs, int64_t endMs, const char* file = "clip.mpg") {
  media::ProjectEntry e;
  e.kind = kind;
  e.startMs = startMs;
  e.endMs = endMs;
  std::strcpy(e.file, file);
  return e;
}

TEST(Track, ValuesAndEntries) {
  TrackPtr track(Track::Create());
  EXPECT_EQ(track->entryCount(), 0);
  // A new track does not pass the check. The same call succeeds further down, once a type, a rate
  // and two entries in order are there.
  EXPECT_FALSE(track->check());
  EXPECT_TRUE(track->setType(1));
  // 0 and 6 lie just outside the types 1 to 5 that these tests use. A refused value leaves the
  // earlier one, so type() is still 1, and the rate below stays 25 in the same way.
  EXPECT_FALSE(track->setType(0));
  EXPECT_FALSE(track->setType(6));
  EXPECT_EQ(track->type(), 1);
  EXPECT_TRUE(track->setRate(25));
  EXPECT_FALSE(track->setRate(0));
  EXPECT_FALSE(track->setRate(121));
  EXPECT_EQ(track->rate(), 25);
  track->setNumber(2);
  track->setFlags(media::kTrackFlagLeadIn);
  ASSERT_TRUE(track->addEntry(Entry(1, 0, 2000), 25));
  // Each entry has a rate of its own, which may differ from the track's 25 and is read back
  // through entryRate.
  ASSERT_TRUE(track->addEntry(Entry(2, 2000, 3000, "still.png"), 30000.0 / 1001));
  EXPECT_FALSE(track->addEntry(Entry(1, 3000, 2000), 25));  // ends before it starts
  EXPECT_FALSE(track->addEntry(Entry(1, -5, 2000), 25));
  // The times are valid here, so it is the zero rate that is refused. None of the three refused
  // calls adds anything, as the count of 2 shows.
  EXPECT_FALSE(track->addEntry(Entry(1, 0, 2000), 0));
  ASSERT_EQ(track->entryCount(), 2);
  EXPECT_DOUBLE_EQ(track->entryRate(1), 30000.0 / 1001);
  // Index 2 is one past the end; the query answers 0 for it.
  EXPECT_EQ(track->entryRate(2), 0);
  media::ProjectEntry e;
  ASSERT_TRUE(track->entry(1, &e));
  EXPECT_STREQ(e.file, "still.png");
  // e is a copy, so the flag reaches the track only through setEntry. Reading the entry again
  // proves that it was stored.
  e.flags |= media::kEntryFlagMuted;
  ASSERT_TRUE(track->setEntry(1, e));
  ASSERT_TRUE(track->entry(1, &e));
  EXPECT_TRUE(e.muted());
  EXPECT_TRUE(track->check());

  TrackPtr copy(Track::Create());
  // The copy has entries of its own: removing one from the original below leaves the copy at 2.
  copy->copyFrom(*track);
  EXPECT_EQ(copy->number(), 2);
  EXPECT_EQ(copy->flags(), media::kTrackFlagLeadIn);
  EXPECT_EQ(copy->entryCount(), 2);
  ASSERT_TRUE(track->removeEntry(0));
  EXPECT_FALSE(track->removeEntry(5));
  EXPECT_EQ(track->entryCount(), 1);
  EXPECT_EQ(copy->entryCount(), 2);
  track->clear();
  EXPECT_EQ(track->entryCount(), 0);
  // clear() resets the type too, to a value that setType itself refuses, so a cleared track needs
  // a new setType call.
  EXPECT_EQ(track->type(), 0);
}

TEST(Track, EntryQueries) {
  struct Case {
    const char* name;
    media::ProjectEntry entry;
    bool disabled, excluded, reencode, separate, hasAudio;
    int32_t transition, audioMode, value;
  };
  // Changes a copy of an entry and returns it, so that each row of the constant table can be one
  // expression naming only what differs from a plain entry.
  auto with = [](media::ProjectEntry e, auto change) {
    change(e);
    return e;
  };
  // Kinds 3 and 4 have sound by themselves, kind 1 only with hasAudio set, and kind 2 not even
  // then. Excluding or muting shows up as excluded for kinds 3 and 4, but exclude on kind 1 does
  // not. A volume of 80 asks for re-encoding just as reencode does.
  const Case cases[] = {
      {"plain video", Entry(1, 0, 1000), false, false, false, false, false, 0, 0, 0},
      {"video with sound", with(Entry(1, 0, 1000), [](auto& e) { e.hasAudio = 1; }), false, false, false, false, true, 0, 0, 0},
      {"disabled", with(Entry(1, 0, 1000), [](auto& e) { e.flags = media::kEntryFlagDisabled; }), true, false, false, false, false, 0, 0, 0},
      {"volume 80", with(Entry(3, 0, 1000), [](auto& e) { e.volume = 80; }), false, false, true, false, true, 0, 0, 0},
      {"Reencode=1", with(Entry(1, 0, 1000), [](auto& e) { e.reencode = 1; }), false, false, true, false, false, 0, 0, 0},
      {"excluded sound", with(Entry(4, 0, 1000), [](auto& e) { e.exclude = 1; }), false, true, false, false, true, 0, 0, 0},
      {"muted sound", with(Entry(3, 0, 1000), [](auto& e) { e.flags = media::kEntryFlagMuted; }), false, true, false, false, true, 0, 0, 0},
      {"excluded video is not", with(Entry(1, 0, 1000), [](auto& e) { e.exclude = 1; }), false, false, false, false, false, 0, 0, 0},
      {"transition", with(Entry(1, 0, 1000), [](auto& e) { e.transition = 2; e.audioTransition = 3; e.transOutMs = 500; }), false, false, false, false, false, 2, 3, 0},
      {"separate audio, channel 2", with(Entry(1, 0, 1000), [](auto& e) { e.separateAudio = 1; e.channelFlag = 2; }), false, false, false, true, false, 0, 0, 2},
      {"picture with HasAudio", with(Entry(2, 0, 1000), [](auto& e) { e.hasAudio = 1; }), false, false, false, false, false, 0, 0, 0},
  };
  TrackPtr track(Track::Create());
  // Row i becomes entry i, which the loop below depends on. The rows mix kinds and all start at 0
  // on a track without a type: addEntry accepts that, since kinds and order are judged by check().
  for (const Case& c : cases) ASSERT_TRUE(track->addEntry(c.entry, 25)) << c.name;
  for (int i = 0; i < static_cast<int>(sizeof cases / sizeof cases[0]); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(track->entryDisabled(i), c.disabled) << c.name;
    EXPECT_EQ(track->entryExcluded(i), c.excluded) << c.name;
    EXPECT_EQ(track->entryReencode(i), c.reencode) << c.name;
    EXPECT_EQ(track->entrySeparateAudio(i), c.separate) << c.name;
    EXPECT_EQ(track->entryHasAudio(i), c.hasAudio) << c.name;
    EXPECT_EQ(track->entryTransition(i), c.transition) << c.name;
    EXPECT_EQ(track->entryTransitionAudioMode(i), c.audioMode) << c.name;
    EXPECT_EQ(track->entryValue(i), c.value) << c.name;
  }
  // Queries outside the list answer false or 0, for an index past the end as well as a negative
  // one.
  EXPECT_FALSE(track->entryHasAudio(99));
  EXPECT_EQ(track->entryTransition(-1), 0);
}

// Rows that share a type show which kind is refused. Type 1 passes with kinds 1 and 2 but not with
// 1 and 3, so 3 is what fails. The last row has allowed kinds, but its starts run from 2000 back
// to 1000. Entries that touch, such as 0 to 1000 and 1000 to 2000, pass.
TEST(Track, CheckByTypeAndOrder) {
  struct Case {
    int32_t type;
    int32_t kinds[2];
    int64_t starts[2];
    bool ok;
  } cases[] = {
      {1, {1, 2}, {0, 1000}, true},   {1, {1, 5}, {0, 1000}, true},  {1, {1, 3}, {0, 1000}, false},
      {2, {2, 4}, {0, 1000}, true},   {2, {1, 2}, {0, 1000}, false}, {3, {1, 3}, {0, 1000}, true},
      {4, {4, 3}, {0, 1000}, true},   {5, {2, 3}, {0, 1000}, false}, {1, {1, 1}, {2000, 1000}, false},
  };
  for (const Case& c : cases) {
    TrackPtr track(Track::Create());
    // Type and rate are both set so that the result of check() depends on the entries alone.
    ASSERT_TRUE(track->setType(c.type));
    ASSERT_TRUE(track->setRate(25));
    // Adding succeeds even for the rows that must fail, so a wrong kind or order stays unnoticed
    // until check() is called.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(track->addEntry(Entry(c.kinds[i], c.starts[i], c.starts[i] + 1000), 25));
    EXPECT_EQ(track->check(), c.ok) << "type " << c.type << " kinds " << c.kinds[0] << "," << c.kinds[1];
  }
}

// markAudio sets the mark only if the file can serve as audio. A picture, a missing file and a
// stream number the file does not have are refused and leave the mark off.
TEST(Track, AudioMarkOpensTheFileAsAudio) {
  TrackPtr track(Track::Create());
  EXPECT_FALSE(track->audioMark());
  EXPECT_FALSE(track->markAudio(media_test::Fixture("still.png").c_str(), 0));
  EXPECT_FALSE(track->markAudio(media_test::Fixture("missing.wav").c_str(), 0));
  EXPECT_FALSE(track->markAudio(media_test::Fixture("two_audio.mpg").c_str(), 3));
  EXPECT_FALSE(track->audioMark());
  // The same file was refused with 3 and is accepted with 2, so the number is checked against the
  // file's own streams.
  EXPECT_TRUE(track->markAudio(media_test::Fixture("two_audio.mpg").c_str(), 2));
  EXPECT_TRUE(track->audioMark());
  // Taken off by hand so that the next call has to set it again.
  track->setAudioMark(false);
  EXPECT_FALSE(track->audioMark());
  EXPECT_TRUE(track->markAudio(media_test::Fixture("tone.wav").c_str(), 0));
  EXPECT_TRUE(track->audioMark());
}

TEST(TrackContainer, TypedAndExtraSlots) {
  TrackContainerPtr container(TrackContainer::Create());
  EXPECT_FALSE(container->isSetUp());
  // Before setUp() there are no typed slots, so even a valid number gives null.
  EXPECT_EQ(container->slot(1), nullptr);
  container->setUp();
  ASSERT_TRUE(container->isSetUp());
  for (int t = 1; t <= 4; ++t) {
    ASSERT_NE(container->slot(t), nullptr) << t;
    EXPECT_EQ(container->slot(t)->type(), t);
  }
  // Typed slots run from 1 to 4 and extra ones end at 8; numbers outside give null, 0 included.
  EXPECT_EQ(container->slot(0), nullptr);
  EXPECT_EQ(container->slot(5), nullptr);
  EXPECT_EQ(container->extraSlot(0), nullptr);
  EXPECT_EQ(container->extraSlot(9), nullptr);
  Track* extra = container->extraSlot(8);
  ASSERT_NE(extra, nullptr);
  // Asking again must return the same track, not a new one. The pointers are borrowed: the
  // container keeps the tracks and the test releases none of them.
  EXPECT_EQ(container->extraSlot(8), extra);

  Track* main = container->slot(1);
  ASSERT_TRUE(main->addEntry(Entry(1, 0, 1000), 25));
  ASSERT_TRUE(extra->addEntry(Entry(3, 0, 1000), 25));
  container->setUp();  // empties, keeps the same slots and their types
  EXPECT_EQ(container->slot(1), main);
  EXPECT_EQ(main->entryCount(), 0);
  // This differs from clear() on a single track, which sets the type back to 0.
  EXPECT_EQ(main->type(), 1);
  EXPECT_EQ(extra->entryCount(), 0);

  // Containers are independent of each other.
  TrackContainerPtr other(TrackContainer::Create());
  other->setUp();
  ASSERT_TRUE(other->slot(2)->addEntry(Entry(2, 0, 1000), 25));
  EXPECT_EQ(container->slot(2)->entryCount(), 0);
  // Clearing the container also empties its tracks and leaves their types in place.
  other->clear();
  EXPECT_EQ(other->slot(2)->entryCount(), 0);
  EXPECT_EQ(other->slot(2)->type(), 2);
}

}  // namespace
