// The readers' cache for one piece of work: within a scope each clip is examined once on
// the scope's thread, a changed file afresh; other threads and later work see no cache.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "discwright/host/MediaReader.h"
#include "editor/media/core/VideoFormat.h"
#include "editor/media/tests/readers/Fixtures.h"

using media_test::Fixture;
using media_test::FixtureDir;
using media_test::Separator;

namespace {

// The picture height of a clip as a media reader answers; 0 when it does not open.
int32_t HeightOf(const std::string& file) {
  MediaReaderPtr reader(MediaReader::Create());
  VideoFormat v;
  return reader->Open(file.c_str(), media::kOpenAny) && reader->videoFormat(&v) ? v.height : 0;
}

// The number of files a call makes the readers examine with FFmpeg.
int64_t Examined(const std::function<void()>& work) {
  const int64_t before = media::ExaminedClipCount();
  work();
  return media::ExaminedClipCount() - before;
}

TEST(ProbeCache, EachClipIsExaminedOncePerScopeOnItsThread) {
  const std::string pal = Fixture("ps_mpeg2_ac3.mpg"), ntsc = Fixture("two_audio.mpg");
  auto projectOpens = [](const std::string& file) {
    ProjectReaderPtr reader(ProjectReader::Create());
    return reader->Open(file.c_str()) && reader->entryCount() == 1;
  };
  // Outside a scope every open examines its file.
  EXPECT_EQ(Examined([&] {
              EXPECT_EQ(HeightOf(pal), 576);
              EXPECT_EQ(HeightOf(pal), 576);
            }),
            2);
  {
    media::ProbeCacheScope scope;
    struct Step {
      const char* what;
      std::function<void()> work;
      int64_t examined;
    } const steps[] = {
        {"first open", [&] { EXPECT_EQ(HeightOf(pal), 576); }, 1},
        {"the same clip again, and through the project reader",
         [&] {
           EXPECT_EQ(HeightOf(pal), 576);
           EXPECT_TRUE(projectOpens(pal));
         },
         0},
        {"another clip", [&] { EXPECT_EQ(HeightOf(ntsc), 480); }, 1},
        {"a scope within the scope shares its cache",
         [&] {
           media::ProbeCacheScope inner;
           EXPECT_EQ(HeightOf(pal), 576);
         },
         0},
        {"the inner scope's end keeps the outer cache", [&] { EXPECT_EQ(HeightOf(ntsc), 480); }, 0},
        {"a missing file is looked for each time",
         [&] {
           EXPECT_EQ(HeightOf(Fixture("no-such-clip.mpg")), 0);
           EXPECT_EQ(HeightOf(Fixture("no-such-clip.mpg")), 0);
         },
         2},
        {"another thread has no cache",
         [&] {
           std::thread other([&] {
             EXPECT_EQ(HeightOf(pal), 576);
             EXPECT_EQ(HeightOf(pal), 576);
           });
           other.join();
         },
         2},
    };
    for (const Step& s : steps) EXPECT_EQ(Examined(s.work), s.examined) << s.what;
  }
  // Nothing outlives the scope.
  EXPECT_EQ(Examined([&] { EXPECT_EQ(HeightOf(pal), 576); }), 1);
}

TEST(ProbeCache, AChangedFileIsExaminedAfresh) {
  namespace fs = std::filesystem;
#ifdef _WIN32
  const std::string file = FixtureDir() + Separator() + "probe-cache-changing-win.mpg";
#else
  const std::string file = FixtureDir() + Separator() + "probe-cache-changing-native.mpg";
#endif
  // Rewritten in place (not replaced), as an editor saving over a clip would.
  const auto copy = [&](const char* from) {
    std::ifstream in(Fixture(from), std::ios::binary);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    ASSERT_TRUE(in && out) << from;
  };
  copy("ps_mpeg2_ac3.mpg");
  media::ProbeCacheScope scope;
  EXPECT_EQ(Examined([&] { EXPECT_EQ(HeightOf(file), 576); }), 1);
  EXPECT_EQ(Examined([&] { EXPECT_EQ(HeightOf(file), 576); }), 0);
  // Another clip under the same name: a different size.
  copy("two_audio.mpg");
  EXPECT_EQ(Examined([&] { EXPECT_EQ(HeightOf(file), 480); }), 1);
  // The same size, written later.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  EXPECT_EQ(Examined([&] { EXPECT_EQ(HeightOf(file), 480); }), 1);
  EXPECT_EQ(Examined([&] { EXPECT_EQ(HeightOf(file), 480); }), 0);
  std::error_code ignored;
  fs::remove(file, ignored);
}

}  // namespace
