#pragma once
// Program-stream ids of a title's audio streams. FFmpeg's program-stream muxers do not take
// the ids a caller asks for: each family (AC-3 0x80.., LPCM 0xA0.., MPEG audio 0xC0..)
// is numbered from its first id in the order its streams are added. So the streams are
// added in the order of the ids asked, and where the ids asked leave holes the family is
// renumbered without them; the ids used are what the title holds.

#include <cstdint>

namespace media {

// `families[i]`: the first id of stream i's family (kAc3IdBase, kLpcmIdBase or
// kMpegAudioIdBase); `wanted[i]`: the id asked for it (one outside its family counts as
// after the family's others). Fills `order` with the stream numbers in the order to add
// them and `used[i]` with the id stream i gets. `count` 0 to 32; returns false (and fills
// nothing) for a count outside that or a family that is not one of the three.
bool PlanStreamIds(const int32_t* families, const int32_t* wanted, int32_t count, int32_t* order,
                   int32_t* used);

}  // namespace media
