// The publisher's release-notes file:
//
//   Reelsmith 5.1 draws chapter menus faster.      <- the description: every line up
//   Restart the editor after the update.              to the line "[Files]"
//   [Files]
//   # Lines starting with "#" and blank lines are skipped.
//   DiscWright.dll: Chapter menus on PAL discs keep their timing.
//   DiscWright.dll: LPCM audio at 48 kHz.           <- "path: comment", one Comment=
//   Language/English.ini: Texts for the new audio page.   line each, in this order
//
// Paths are relative to the release folder with "/" between folders, exactly as the
// manifest's File= values, and must name a file of the release. Line ends may be "\n"
// or "\r\n"; the manifest gets "\r\n". Text is passed through byte for byte, so write
// it in the code page of the users' Windows. Without a "[Files]" line the whole file
// is the description.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace patchling {

struct ReleaseNotes {
  std::string description;  // lines joined with "\r\n", trailing blank lines dropped
  std::map<std::string, std::vector<std::string>> comments;  // by path ("/" separators)
  std::map<std::string, int> lineOfPath;  // where each path was first named, for errors
};

// False with "line N: ..." in `error` for a line in the [Files] part that is not
// "path: comment", an empty path or comment, or a zero byte anywhere.
bool ParseReleaseNotes(const std::string& text, ReleaseNotes& notes, std::string& error);

}  // namespace patchling
