/*
 * Checks that release notes are split into a description and per-file comments, and that publisher
 * and client agree on the names of stored files. The parsing tests pass whole texts to
 * ParseReleaseNotes and compare either the filled ReleaseNotes or the exact error text. The name
 * test sends each path through both ServerFileName and ComposeRequestPath, so a change to just one
 * side of the rewrite fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/publisher/Publisher.h"
#include "tools/publisher/ReleaseNotes.h"
#include "updater/transfer/HttpRequest.h"

using namespace patchling;

namespace {

TEST(ReleaseNotesTest, DescriptionThenCommentsPerFile) {
  const std::string text =
      "Reelsmith DVD 5.1\n"
      "  Faster chapter menus.\r\n"
      "\n"
      "[Files]\n"
      "# skipped\n"
      "\n"
      "DiscWright.dll: Chapter menus keep their timing.  \n"
      "Language/English.ini:Texts for the audio page.\r\n"
      "  DiscWright.dll :  LPCM audio: 48 kHz.\n";
  ReleaseNotes notes;
  std::string error;
  ASSERT_TRUE(ParseReleaseNotes(text, notes, error)) << error;
  // The input mixes LF and CRLF, but the lines come out joined by CRLF. Leading blanks stay, and
  // the empty line before the heading is dropped.
  EXPECT_EQ("Reelsmith DVD 5.1\r\n  Faster chapter menus.", notes.description);
  ASSERT_EQ(2u, notes.comments.size());
  // The path ends at the first colon, so the later one in "LPCM audio: 48 kHz." belongs to the
  // comment. Two lines for one path add up in their order.
  EXPECT_EQ((std::vector<std::string>{"Chapter menus keep their timing.", "LPCM audio: 48 kHz."}),
            notes.comments["DiscWright.dll"]);
  EXPECT_EQ(std::vector<std::string>{"Texts for the audio page."}, notes.comments["Language/English.ini"]);
  // Lines count from 1 over the whole text, and a repeated path keeps its first line: 7 here, not
  // 9.
  EXPECT_EQ(7, notes.lineOfPath["DiscWright.dll"]);
}

// Without the heading a colon has no meaning, and line ends at the end of the text are dropped.
TEST(ReleaseNotesTest, WithoutFilesPartEverythingIsDescription) {
  const struct {
    std::string text;
    std::string description;
  } cases[] = {
      {"", ""},
      {"One line", "One line"},
      {"a: b\nc\n\n\n", "a: b\r\nc"},
      {"[Files]\n", ""},
      {"[files]\nx: y", "[files]\r\nx: y"},  // the heading is exact
  };
  for (const auto& c : cases) {
    ReleaseNotes notes;
    std::string error;
    ASSERT_TRUE(ParseReleaseNotes(c.text, notes, error)) << c.text;
    EXPECT_EQ(c.description, notes.description) << c.text;
    EXPECT_TRUE(notes.comments.empty()) << c.text;
  }
}

TEST(ReleaseNotesTest, MalformedLinesAreNamed) {
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"[Files]\nDiscWright.dll\n", "line 2: expected \"path: comment\""},
      {"x\n[Files]\n\n: comment\n", "line 4: no path before \":\""},
      {"[Files]\nDiscWright.dll:   \n", "line 2: no comment after \"DiscWright.dll:\""},
      {std::string("notes\0here", 10), "the notes hold a zero byte"},
  };
  for (const auto& c : cases) {
    ReleaseNotes notes;
    std::string error;
    EXPECT_FALSE(ParseReleaseNotes(c.text, notes, error)) << c.text;
    EXPECT_EQ(c.error, error);
  }
}

TEST(ServerFileNameTest, PackedNamesFollowTheClientsRewrite) {
  const struct {
    const char* relative;
    const char* stored;
  } cases[] = {
      {"DiscWright.dll", "DiscWright.dll.zip"},
      {"Reelsmith.exe", "Reelsmith.exe.zip"},
      {"Language/English.ini", "Language/English.ini.zip"},
      {"Presets/Default.vfp", "Presets/Default.vfp.zip"},
      {"Help/Reelsmith.chm", "Help/Reelsmith.chm"},
      {"Media/intro clip.dat", "Media/intro clip.dat"},
      {"Codecs/X.DLL", "Codecs/X.DLL"},                        // case-sensitive
      {"old.dll.bak", "old.dll.zip.bak"},                      // wherever it stands
      {"tools.exe/a.ini", "tools.exe.zip/a.ini.zip"},
      {"a.dll.dll", "a.dll.zip.dll.zip"},
      {"a.dll.zip", "a.dll.zip.zip"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.stored, ServerFileName(c.relative)) << c.relative;

    // And the client asks for exactly that name (its blanks escaped for the request).
    char requested[kComposedPathSize];
    ASSERT_TRUE(ComposeRequestPath((std::string("/patchling/dvd/") + c.relative).c_str(), requested,
                                   sizeof requested));
    std::string expected = std::string("/patchling/dvd/") + c.stored;
    // The search may resume at the same position because "%20" holds no blank; each round removes
    // one, so the loop ends.
    for (size_t at = expected.find(' '); at != std::string::npos; at = expected.find(' ', at))
      expected.replace(at, 1, "%20");
    EXPECT_EQ(expected, requested) << c.relative;
  }
}

}  // namespace
