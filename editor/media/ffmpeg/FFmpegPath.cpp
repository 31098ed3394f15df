#include "editor/media/ffmpeg/ClipProbe.h"

namespace media {

// Native builds: FFmpeg takes the file system's bytes as they are.
std::string PathForFFmpeg(const char* path) { return path ? std::string(path) : std::string(); }

}  // namespace media
