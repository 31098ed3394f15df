/*
 * Checks how a command line becomes start options and which strings belong to each flavour. A
 * table of command lines goes through ParseCommandLine, and the parsed options then go to
 * InstanceEventName, so one row covers both steps. The remaining tests cover a null command line
 * and the fixed flavour strings.
 */
#include "updater/app/CommandLine.h"

#include <gtest/gtest.h>

#include "updater/app/Flavour.h"

using namespace patchling;

namespace {

struct CommandLineCase {
  const char* commandLine;
  // Matched as a case-sensitive substring at any position, so "x-rsmx" counts.
  bool plain;
  // A longer word still matches by its start: "/Update" begins with "/U" and gives Install, while
  // "-rsm /C" begins with "-r" and stays Interactive.
  StartMode mode;
  // Follows the plain flag alone; the mode never changes it in these rows.
  const char* eventName;
};

const CommandLineCase kCases[] = {
    {"", false, StartMode::Interactive, "@RSM-DVD Update@\r\n"},
    {"/C", false, StartMode::QuietCheck, "@RSM-DVD Update@\r\n"},
    {"-c", false, StartMode::QuietCheck, "@RSM-DVD Update@\r\n"},
    {"/U", false, StartMode::Install, "@RSM-DVD Update@\r\n"},
    {"-u", false, StartMode::Install, "@RSM-DVD Update@\r\n"},
    {"/Update", false, StartMode::Install, "@RSM-DVD Update@\r\n"},
    {"/C -rsm", true, StartMode::QuietCheck, "@RSM Update@\r\n"},
    {"-rsm /C", true, StartMode::Interactive, "@RSM Update@\r\n"},
    {"-rsm", true, StartMode::Interactive, "@RSM Update@\r\n"},
    {"/u -rsm", true, StartMode::Install, "@RSM Update@\r\n"},
    {"-RSM", false, StartMode::Interactive, "@RSM-DVD Update@\r\n"},  // case-sensitive
    {" /C", false, StartMode::Interactive, "@RSM-DVD Update@\r\n"},   // first two characters only
    {"/X", false, StartMode::Interactive, "@RSM-DVD Update@\r\n"},
    {"/", false, StartMode::Interactive, "@RSM-DVD Update@\r\n"},
    {"C", false, StartMode::Interactive, "@RSM-DVD Update@\r\n"},
    {"x-rsmx", true, StartMode::Interactive, "@RSM Update@\r\n"},
};

TEST(CommandLine, SwitchesSelectFlavourModeAndEventName) {
  for (const CommandLineCase& c : kCases) {
    SCOPED_TRACE(c.commandLine);
    const StartOptions options = ParseCommandLine(c.commandLine);
    EXPECT_EQ(options.plainRequested, c.plain);
    EXPECT_EQ(options.mode, c.mode);
    EXPECT_STREQ(InstanceEventName(options), c.eventName);
  }
}

TEST(CommandLine, NullCommandLineIsAnInteractiveDvdStart) {
  const StartOptions options = ParseCommandLine(nullptr);
  EXPECT_FALSE(options.plainRequested);
  EXPECT_EQ(options.mode, StartMode::Interactive);
}

TEST(Flavour, WordsMarkersScriptsAndTitles) {
  EXPECT_STREQ(FlavourWord(Flavour::Plain), "rsm");
  EXPECT_STREQ(FlavourWord(Flavour::Dvd), "dvd");
  // 12 visible characters and blanks plus CR LF make 14; "-DVD" adds 4 for the other flavour.
  EXPECT_EQ(std::string(FlavourMarker(Flavour::Plain)).size(), 14u);
  EXPECT_EQ(std::string(FlavourMarker(Flavour::Dvd)).size(), 18u);
  EXPECT_STREQ(ManifestScript(Flavour::Plain), "rsm.php");
  EXPECT_STREQ(ManifestScript(Flavour::Dvd), "dvd.php");
  // "Reelsmith" [+ "DVD"] + "网络更新" in code page 936.
  EXPECT_STREQ(BuiltInTitle(Flavour::Plain), "Reelsmith\xCD\xF8\xC2\xE7\xB8\xFC\xD0\xC2");
  // A hex escape swallows every hex digit after it, so "DVD" placed behind one would need a split
  // literal.
  EXPECT_STREQ(BuiltInTitle(Flavour::Dvd), "ReelsmithDVD\xCD\xF8\xC2\xE7\xB8\xFC\xD0\xC2");
}

}  // namespace
