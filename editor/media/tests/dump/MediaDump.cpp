// Prints what the media reader reads of each clip, one line per clip, in a fixed form:
// the native and the Windows build run it on the same clips and their outputs must be
// identical. Usage: media_dump FOLDER NAME...
#include <cstdio>
#include <string>

#include "discwright/host/MediaReader.h"
#include "editor/media/tests/readers/Fixtures.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: media_dump FOLDER NAME...\n");
    return 2;
  }
  const std::string folder = media_test::NativeFolder(argv[1]);
  MediaReaderPtr reader(MediaReader::Create());
  for (int i = 2; i < argc; ++i) {
    const std::string path = folder + media_test::Separator() + argv[i];
    std::printf("%s", argv[i]);
    if (!reader->Open(path.c_str(), media::kOpenAny)) {
      std::printf(" missing\n");
      continue;
    }
    std::printf(" kind=%d video=%d audio=%d length=%.3f", reader->mediaKind(),
                reader->videoStreamCount(), reader->audioStreamCount(), reader->length());
    VideoFormat v;
    if (reader->videoFormat(&v)) {
      std::printf(" | %dx%d %.6f mpeg2=%d aspect=%d shape=%d variant=%d %d bit/s id=%02X", v.width,
                  v.height, v.frameRate, v.mpeg2, v.aspectCode, v.shape, v.variant, v.bitRate, v.streamId);
    }
    for (int n = 1; n <= reader->audioStreamCount(); ++n) {
      AudioFormat a;
      if (!reader->selectAudioStream(n) || !reader->audioFormat(&a)) continue;
      std::printf(" | code=%d layer=%d %dch ac3=%d %d Hz %d bit/s id=%02X", a.formatCode(), a.mpegLayer,
                  a.channels, a.ac3Channels, a.sampleRate, a.bitRate, a.streamId);
    }
    std::printf("\n");
  }
  return 0;
}
