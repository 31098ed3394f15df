#pragma once
// Renders a video edit list picture by picture: each segment's clip decoded from its
// in-point, held or dropped to the target rate, scaled into the target frame keeping its
// aspect (letterbox or pillarbox; or cropped, or stretched, as the fit says), stills
// scaled once, gaps black, cross-fades where a segment has an outgoing transition, nested
// projects through the video-source opener hook. Frames come from a pool; one thread.
//
// The overlay: the pictures of the project's overlay track are drawn over the main track's
// picture. Each is fitted into the frame as the main track's pictures are (the same fit
// and display aspect) and blended by its own alpha channel: a picture without one covers
// its area, the bars around a picture of another shape are clear, and where the overlay
// track has nothing the main picture shows unchanged.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "discwright/host/EditList.h"

class TrackContainer;

struct AVBufferPool;
struct AVFrame;
struct SwsContext;

namespace media {

class ClipDecoder;

struct VideoTarget {
  int32_t width = 720;
  int32_t height = 576;
  double rate = 25;
  int32_t aspectNum = 4;   // display aspect of the frame
  int32_t aspectDen = 3;
  int32_t scaler = 0;      // host setting 252
  int32_t fit = 3;         // media::kFit*
  int32_t options = 15;    // media::kRender*
};

class VideoRenderer {
 public:
  // `layer`: pictures with an alpha plane (YUVA 4:2:0), clear where there is nothing;
  // what the overlay track is rendered as.
  VideoRenderer(const VideoTarget& target, const std::vector<EditSegment>& segments, int depth = 0,
                bool layer = false);
  ~VideoRenderer();
  VideoRenderer(const VideoRenderer&) = delete;
  VideoRenderer& operator=(const VideoRenderer&) = delete;

  // Fills `out` (empty) with the picture at `seconds` on the timeline; times must not go
  // back. 0, or a negative FFmpeg error when a clip cannot be opened or read.
  int render(double seconds, AVFrame* out);

  // Draws the overlay track's segments (timeline-ordered, gaps where it shows nothing) over
  // every picture rendered from now on; an empty list draws nothing.
  void setOverlay(const std::vector<EditSegment>& segments);
  // The overlay track among the typed slots of a writer's container: the first track of
  // type 2 that is not off; its enabled entries with a file and a picture (sound entries
  // are passed over) laid on the timeline, overlaps cut, gaps between. Empty without one.
  static std::vector<EditSegment> OverlaySegments(const TrackContainer& container);
  // Blends a layer picture (YUVA 4:2:0) over a picture (YUV 4:2:0) of the same size.
  static void BlendLayer(AVFrame* picture, const AVFrame* layer);

 private:
  struct Clip;
  int renderMain(double seconds, AVFrame* out);
  int renderSegment(size_t index, double seconds, AVFrame* out);
  int openClip(size_t index, Clip* clip, double sourceTime);
  int picture(Clip* clip, double sourceTime, AVFrame* out);
  int scaleInto(Clip* clip, const AVFrame* source, AVFrame* out);
  int newFrame(AVFrame* out);
  int black(AVFrame* out);
  void blend(AVFrame* a, const AVFrame* b, int weight);
  void dropClipsBefore(double seconds);
  int drawOverlay(double seconds, AVFrame* out);

  VideoTarget target_;
  std::vector<EditSegment> segments_;
  int depth_;
  bool layer_ = false;
  std::unique_ptr<VideoRenderer> overlay_;
  AVBufferPool* pool_ = nullptr;
  AVFrame* black_ = nullptr;
  int lumaStride_ = 0;
  int chromaStride_ = 0;
  size_t cursor_ = 0;
  std::map<size_t, std::unique_ptr<Clip>> clips_;
};

}  // namespace media
