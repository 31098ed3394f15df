#pragma once
// What a media file holds, read once with FFmpeg into plain values: the container's kind,
// each video and audio stream with its codec and format, and the length. The readers of
// the media library answer from these values; no FFmpeg context stays open, so no file is
// held open between calls.

#include <cstdint>
#include <string>
#include <vector>

#include "discwright/host/MediaReader.h"

namespace media {

enum class VideoCodec : int32_t { kOther = 0, kMpeg1, kMpeg2, kH264, kMpeg4, kMjpeg, kPng, kBmp };
enum class AudioCodec : int32_t { kOther = 0, kMp1, kMp2, kMp3, kAc3, kPcm, kAac };

struct VideoStreamInfo {
  VideoCodec codec = VideoCodec::kOther;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rateNum = 0;  // frame rate as a fraction; 0/0 when unknown (a still)
  int32_t rateDen = 0;
  int32_t aspectNum = 0;  // display aspect ratio, reduced; 0/0 when unknown
  int32_t aspectDen = 0;
  int32_t sarNum = 1;     // sample (pixel) aspect ratio, 1/1 when unknown
  int32_t sarDen = 1;
  int32_t chroma420 = 1;  // 4:2:0 sampling (what disc formats carry)
  int64_t bitRate = 0;    // bit/s, 0 when unknown
  int32_t streamId = 0;   // program-stream id (0xE0-0xEF) or 0
  int32_t interlaced = 0;
};

struct AudioStreamInfo {
  AudioCodec codec = AudioCodec::kOther;
  int32_t channels = 0;
  int32_t sampleRate = 0;
  int64_t bitRate = 0;   // bit/s, 0 when unknown
  int32_t bitsPerSample = 0;  // PCM only
  int32_t streamId = 0;  // program-stream id: 0xC0-0xDF MPEG, 0x80-0x87 AC-3, 0xA0-0xAF LPCM; or 0
};

struct ClipInfo {
  int32_t kind = 0;
  std::string container;  // FFmpeg's demuxer name
  std::vector<VideoStreamInfo> video;
  std::vector<AudioStreamInfo> audio;
  double length = 0;  // seconds; 0 for a still
};

// Opens and examines a file (a path in the system's 8-bit code page). False, with `info`
// cleared, when FFmpeg cannot open it or it holds neither video nor audio: the clip is
// then missing to every caller.
// Within a ProbeCacheScope, a file examined before on the thread, unchanged since, is
// answered from the cache (ProbeCache.cpp).
bool ProbeClip(const char* path, ClipInfo* info);
// ProbeClip without the cache: always opens the file with FFmpeg.
bool ExamineClip(const char* path, ClipInfo* info);
void CountExaminedClip();

// A file's size and last write time; false when the file cannot be looked at.
struct FileStamp {
  int64_t size = 0;
  int64_t written = 0;  // the system's own units
  bool operator==(const FileStamp& o) const { return size == o.size && written == o.written; }
};
bool StampOfFile(const char* path, FileStamp* out);

// The path as FFmpeg's file protocol takes it (UTF-8 on Windows).
std::string PathForFFmpeg(const char* path);

}  // namespace media
