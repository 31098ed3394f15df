#pragma once
// The audio bit rates an encoder accepts, in bit/s, in ascending order.

#include <cstdint>

#include "editor/media/core/MediaApi.h"

namespace media {

// MPEG-1 audio Layer I (14 rates) and Layer II (14 rates); null and count 0 for any other
// layer (Layer III is passed through, never encoded).
MEDIA_API const int32_t* MpegAudioBitRates(int32_t layer, int32_t* count);
// AC-3 by channel layout: 2 (stereo, up to 384 kbit/s) and 6 (5.1: 384 and 448 kbit/s);
// null and count 0 for any other layout.
MEDIA_API const int32_t* Ac3BitRates(int32_t layout, int32_t* count);

// Whether rate is one of table's entries.
MEDIA_API bool TableHolds(const int32_t* table, int32_t count, int32_t rate);
// The entry nearest to rate (the first of two equally near ones); rate itself for an empty
// table.
MEDIA_API int32_t NearestInTable(const int32_t* table, int32_t count, int32_t rate);

}  // namespace media
