// DiscWright.dll keeps its configuration in the editor's settings folder: loaded when the
// first entry object starts the library, written back when the last one goes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "discwright/entry/DiscWrightApi.h"
#include "discwright/profile/AuthoringConfig.h"
#include "testing/support/ScratchFolder_win.h"
#include "editor/app/DiscWrightLibrary_win.h"
#include "editor/kit/kit_test.h"

namespace {

class ConfigurationTest : public testing::Test {
protected:
  void SetUp() override {
    KitTest_Reset();
    KitTest_SetSettingsFolder(scratch_.Path().c_str());
  }
  void TearDown() override { KitTest_Reset(); }

  std::string ConfigPath() const { return scratch_ / kAuthoringConfigFileName; }

  // One editor session: load the library, construct an entry object (the library starts),
  // let `during` look at the settings folder, destruct (the library shuts down), unload.
  template <typename During>
  void Session(During during) {
    reelsmith::DiscWrightLibrary library;
    std::string missing;
    ASSERT_TRUE(library.Load(testsupport::TestBinaryFolder() + "\\DiscWright.dll", &missing)) << missing;
    const reelsmith::DiscWrightExports& api = library.Api();
    LibraryEntry entry;
    api.LibraryEntry_Construct(&entry);
    ASSERT_NE(entry.opaque, nullptr);
    EXPECT_EQ(api.LibraryEntry_StopJob(&entry), 1);
    during();
    api.LibraryEntry_Destruct(&entry);
    library.Unload();
    ASSERT_EQ(GetModuleHandleA("DiscWright.dll"), nullptr);
  }

  testsupport::ScratchFolder scratch_;
};

// What the library writes after reading text: every value it kept, in its own form.
std::string CanonicalFormOf(const std::string& text) {
  AuthoringConfig config;
  config.loadText(text.data(), text.size());
  return config.saveText();
}

TEST_F(ConfigurationTest, TheFileIsWrittenAtShutdownAndReadBackByTheNextLoad) {
  // No file yet: the library runs on the defaults and writes them when it goes.
  Session([&] { EXPECT_EQ(GetFileAttributesA(ConfigPath().c_str()), INVALID_FILE_ATTRIBUTES); });
  EXPECT_EQ(testsupport::FileBytes(ConfigPath()), AuthoringConfig().saveText());
  EXPECT_EQ(GetFileAttributesA((ConfigPath() + ".tmp").c_str()), INVALID_FILE_ATTRIBUTES);

  // A file the user edited: other line ends, comments, values out of range.
  const std::string edited =
      "# edited by hand\n"
      "ActivePage=1\n"
      "LastSourceFile=  Z:\\work\\clip.rsp  \n"
      "LastOutputFile=Z:\\out\\title.mpg\n"
      "SpareRate=25\n"
      "Limits=32 1920 32 1080 100000 9800000 200000 15000000\n"
      "AudioLocked=1\nAudioFormat=9\nChannelsLocked=1\nChannelCount=6\n"
      "Spare1=11\n"
      "FrameSizes=480 12345678901 720 576\n";
  const std::string expected = CanonicalFormOf(edited);
  ASSERT_NE(expected, AuthoringConfig().saveText());
  ASSERT_TRUE(testsupport::WriteFileBytes(ConfigPath(), edited));
  // While the library runs the file stays as it was: it is written at shutdown only.
  Session([&] { EXPECT_EQ(testsupport::FileBytes(ConfigPath()), edited); });
  EXPECT_EQ(testsupport::FileBytes(ConfigPath()), expected);
  EXPECT_NE(expected.find("LastSourceFolder=Z:\\work\\\r\n"), std::string::npos);
  EXPECT_NE(expected.find("ChannelCount=6\r\n"), std::string::npos);

  // The next load reads back what the last one saved (defaults would lose the values).
  Session([] {});
  EXPECT_EQ(testsupport::FileBytes(ConfigPath()), expected);
}

TEST_F(ConfigurationTest, AnUnreadableFileKeepsTheDefaultsAndIsReplaced) {
  std::string junk;
  for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 37 + 11) & 0xFF);
  ASSERT_TRUE(testsupport::WriteFileBytes(ConfigPath(), junk));
  Session([] {});
  EXPECT_EQ(testsupport::FileBytes(ConfigPath()), AuthoringConfig().saveText());
}

}  // namespace
