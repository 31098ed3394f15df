#pragma once
// The editor's media library as DiscWright sees it: the format records (VideoFormat,
// AudioFormat), the media-description base of MediaProfile, the value sets, the bit-rate
// tables and the validators. The library (RsMedia.dll) exports them; DiscWright links its
// import library, so its sources are built with MEDIA_USING_DLL.

#include "editor/media/core/AudioFormat.h"
#include "editor/media/core/BitRateTables.h"
#include "editor/media/core/MediaConstants.h"
#include "editor/media/core/MediaDescription.h"
#include "editor/media/core/Segment.h"
#include "editor/media/core/VideoFormat.h"
