#pragma once
// The media and project readers of RsMedia on FFmpeg. The classes are internal; callers
// outside the library create them through MediaReader::Create and ProjectReader::Create.

#include <string>
#include <vector>

#include "discwright/host/MediaReader.h"
#include "editor/media/core/ProjectFile.h"
#include "editor/media/ffmpeg/ClipProbe.h"

namespace media {

class ClipReader final : public MediaReader {
 public:
  void Release() override { delete this; }
  bool Open(const char* file, int32_t mode) override;
  void Close() override;
  bool isOpen() const override { return open_; }
  int32_t mediaKind() const override { return open_ ? clip_.kind : 0; }
  int32_t videoStreamCount() const override { return static_cast<int32_t>(clip_.video.size()); }
  int32_t audioStreamCount() const override { return static_cast<int32_t>(clip_.audio.size()); }
  int32_t videoStream() const override { return video_; }
  int32_t audioStream() const override { return audio_; }
  bool selectVideoStream(int32_t which) override;
  bool selectAudioStream(int32_t which) override;
  bool videoFormat(VideoFormat* out) const override;
  bool audioFormat(AudioFormat* out) const override;
  double length() const override { return clip_.length; }

  const ClipInfo& clip() const { return clip_; }
  const VideoStreamInfo* selectedVideo() const { return video_ ? &clip_.video[video_ - 1] : nullptr; }
  const AudioStreamInfo* selectedAudio() const { return audio_ ? &clip_.audio[audio_ - 1] : nullptr; }

 private:
  ClipInfo clip_;
  bool open_ = false;
  int32_t video_ = 0;
  int32_t audio_ = 0;
};

// What a project or an MPEG file holds, summed over its clips.
struct ContentSummary {
  bool hasVideo = false;
  bool mpegVideo = false;  // every video clip is MPEG (kind 1 or 7)
  bool mpeg2 = false;      // the first video clip is MPEG-2, or not MPEG-1
  int32_t videoStreamId = 0;
  std::vector<AudioStreamInfo> audio;  // the streams offered, in order, with their ids
  std::vector<std::string> missing;
};

class ProjectFileReader final : public ProjectReader {
 public:
  void Release() override { delete this; }
  bool Open(const char* path) override;
  void Close() override;
  bool isOpen() const override { return open_; }
  int32_t entryCount() const override { return open_ ? project_.entryCount : 0; }
  bool loadEntry(int32_t n, ProjectEntry* out) const override;
  int32_t streamMode() const override { return open_ ? mode_ : 0; }
  int32_t audioFormatCount() const override { return static_cast<int32_t>(summary_.audio.size()); }
  bool audioFormat(int32_t i, AudioFormat* out) const override;
  bool ownExtension(char* buffer, size_t cap) const override;
  int32_t mode8Third() const override { return summary_.hasVideo ? summary_.videoStreamId : 0; }
  double length() const override { return length_; }
  int32_t missingCount() const override { return static_cast<int32_t>(summary_.missing.size()); }
  bool missingFile(int32_t i, char* buffer, size_t cap) const override;

  const ContentSummary& summary() const { return summary_; }
  // Why the last Open failed: a cycle or too deep a nesting, as opposed to a bad file.
  bool refusedNesting() const { return refusedNesting_; }

 private:
  bool OpenProject(const std::string& path);
  bool OpenMpegFile(const std::string& path);
  void AddClip(const ProjectEntry& entry, const ClipInfo& clip);

  ProjectFile project_;
  ContentSummary summary_;
  std::string extension_;
  int32_t mode_ = 0;
  double length_ = 0;
  bool open_ = false;
  bool refusedNesting_ = false;
};

// The stream mode of a content summary (0 without streams).
int32_t StreamModeOf(const ContentSummary& summary);
// The extension content of a stream mode is written with ("" for mode 0).
const char* ExtensionOfMode(int32_t mode, const ContentSummary& summary);

// The library's format records of a stream as read (ReaderFormats.cpp). `number` is the
// audio stream's number, from 1.
void FillVideoFormat(const VideoStreamInfo& video, double length, VideoFormat* out);
void FillAudioFormat(const AudioStreamInfo& audio, int32_t number, double length, AudioFormat* out);

}  // namespace media
