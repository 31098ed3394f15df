#pragma once
// One track's entries laid end to end on the track's own timeline, as the renderers read
// them: entries in order, an entry that overlaps the one before starting where that one
// ends (its in point moved on as far), an entry wholly covered by those before dropped,
// and a gap segment for each hole between two.

#include <cstdint>
#include <cstring>
#include <vector>

#include "discwright/host/EditList.h"
#include "discwright/host/Track.h"

namespace media {

static_assert(sizeof(ProjectEntry::file) == sizeof(EditSegment::file), "entries and segments name files alike");

// `takes(index, entry)` says which entries count; `fill(entry, &segment)` sets what each
// renderer reads besides the timing and the file (streams, volume).
template <class Takes, class Fill>
std::vector<EditSegment> LayTrackEntries(const Track& track, Takes takes, Fill fill) {
  std::vector<EditSegment> out;
  double position = 0;
  for (int32_t i = 0; i < track.entryCount(); ++i) {
    ProjectEntry e;
    if (!track.entry(i, &e) || !takes(i, e)) continue;
    double start = e.start();
    double in = e.inPoint();
    const double end = e.end();
    if (end <= position) continue;
    if (start < position) {  // overlaps the entry before: starts where it ends
      in += position - start;
      start = position;
    }
    if (start > position) {
      EditSegment gap;
      gap.kind = EditSegment::kGap;
      gap.start = position;
      gap.length = start - position;
      out.push_back(gap);
    }
    EditSegment s;
    s.start = start;
    s.length = end - start;
    s.inPoint = in;
    std::memcpy(s.file, e.file, sizeof s.file);
    fill(e, &s);
    out.push_back(s);
    position = end;
  }
  return out;
}

}  // namespace media
