#pragma once
// The output file under FFmpeg's muxer: an AVIOContext over a C file opened by its 8-bit
// name, counting the bytes written, failing writes beyond a limit (a test seam standing
// for a full disk) and remembering the first write error.

#include <cstdint>
#include <cstdio>
#include <string>

struct AVIOContext;

namespace media {

class MuxOutput {
 public:
  MuxOutput() = default;
  ~MuxOutput();
  MuxOutput(const MuxOutput&) = delete;
  MuxOutput& operator=(const MuxOutput&) = delete;

  bool open(const char* path, int64_t writeLimit);
  // Flushes and closes; false when anything failed to reach the file.
  bool close();
  // Closes (ignoring errors) and deletes the file.
  void discard();

  AVIOContext* io() const { return io_; }
  bool failed() const;
  int64_t bytes() const { return bytes_; }

 private:
  static int Write(void* opaque, uint8_t* data, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);

  std::FILE* file_ = nullptr;
  AVIOContext* io_ = nullptr;
  std::string path_;
  int64_t limit_ = -1;
  int64_t bytes_ = 0;     // the file's size so far
  int64_t position_ = 0;
  bool writeFailed_ = false;
};

}  // namespace media
