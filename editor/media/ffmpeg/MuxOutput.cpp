/*
 * Lets FFmpeg's muxer write to a C file through an I/O context whose callbacks share one position
 * and one file size. A failed write sets a flag that refuses later writes until the next open. The
 * caller opens, lets the muxer write, then either closes to learn whether the data reached the
 * file or discards to delete it.
 */
#include "editor/media/ffmpeg/MuxOutput.h"

#include <cerrno>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace media {

namespace {
constexpr int kBufferSize = 64 * 1024;

int SeekFile(std::FILE* f, int64_t offset, int whence) {
#ifdef _WIN32
  return _fseeki64(f, offset, whence);
#else
  return fseeko(f, static_cast<off_t>(offset), whence);
#endif
}
}  // namespace

MuxOutput::~MuxOutput() { close(); }

bool MuxOutput::open(const char* path, int64_t writeLimit) {
  close();
  if (!path || !*path) return false;
  file_ = std::fopen(path, "wb");
  if (!file_) return false;
  path_ = path;
  limit_ = writeLimit;
  bytes_ = position_ = 0;
  writeFailed_ = false;
  uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
  if (buffer) io_ = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, Write, Seek);
  if (!io_) {
    // Still owned here, as no context took it; av_free accepts null, so a failed buffer allocation
    // also ends here.
    av_free(buffer);
    std::fclose(file_);
    file_ = nullptr;
    std::remove(path);
    return false;
  }
  return true;
}

int MuxOutput::Write(void* opaque, uint8_t* data, int size) {
  MuxOutput* self = static_cast<MuxOutput*>(opaque);
  if (self->writeFailed_) return AVERROR(EIO);
  // A block crossing the limit is refused whole: with limit 100000 and position 65536, another
  // 65536 bytes would reach 131072. A negative limit disables the check.
  if (self->limit_ >= 0 && self->position_ + size > self->limit_) {
    self->writeFailed_ = true;
    return AVERROR(ENOSPC);
  }
  if (std::fwrite(data, 1, static_cast<size_t>(size), self->file_) != static_cast<size_t>(size)) {
    self->writeFailed_ = true;
    return AVERROR(EIO);
  }
  self->position_ += size;
  // Rewriting earlier bytes after a seek back leaves the size alone.
  if (self->position_ > self->bytes_) self->bytes_ = self->position_;
  return size;
}

int64_t MuxOutput::Seek(void* opaque, int64_t offset, int whence) {
  MuxOutput* self = static_cast<MuxOutput*>(opaque);
  if (whence == AVSEEK_SIZE) return self->bytes_;
  whence &= ~AVSEEK_FORCE;
  int64_t target = offset;
  if (whence == SEEK_CUR) target = self->position_ + offset;
  if (whence == SEEK_END) target = self->bytes_ + offset;
  if (target < 0 || SeekFile(self->file_, target, SEEK_SET) != 0) return AVERROR(EIO);
  self->position_ = target;
  return target;
}

bool MuxOutput::failed() const { return writeFailed_ || (io_ && io_->error < 0); }

bool MuxOutput::close() {
  bool ok = true;
  if (io_) {
    avio_flush(io_);
    // Checked after the flush, which may bring the first error, and before the context holding
    // that error is freed.
    ok = !failed();
    // avio_context_free leaves the buffer alone, and FFmpeg may have replaced the original, so the
    // context's current pointer is freed.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  if (file_) {
    if (std::fflush(file_) != 0) ok = false;
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
  }
  return ok;
}

void MuxOutput::discard() {
  close();
  if (!path_.empty()) std::remove(path_.c_str());
  path_.clear();
}

}  // namespace media
