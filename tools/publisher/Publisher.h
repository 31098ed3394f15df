// Builds the update server tree that Patchling reads, from a release folder:
//
//   <out>/<flavour>.php            the signed manifest ("rsm.php" or "dvd.php")
//   <out>/<flavour>/<file>[.zip]   every file of the release under its relative path,
//                                  packed and with ".zip" appended where the client
//                                  asks for that name, as it is otherwise
//
// The tree is written into a new folder beside <out> and moved into place at the end,
// the manifest last; on any failure that folder is removed and <out> is left as it was.
// A tree of the other flavour in <out> is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "updater/app/Flavour.h"

namespace patchling {

struct PublishOptions {
  std::string releaseFolder;
  Flavour flavour = Flavour::Dvd;
  std::string notesPath;  // empty: no description, no comments
  std::string keyPath;    // the publisher's private key (PEM)
  std::string outFolder;
  // The ANSI code page of the users' Windows ("1252", "936", ...): names with
  // non-ASCII characters are written in it. Empty: such names are refused.
  std::string codePage;
  // When above 0, the manifest is signed with an expiry time this many days ahead;
  // a Patchling with the key refuses it after that time.
  int expiresDays = 0;
  // The time the expiry counts from (seconds since 1970, UTC); 0: now.
  int64_t now = 0;
};

struct PublishReport {
  std::vector<std::string> lines;     // one per published file
  std::vector<std::string> warnings;  // files published (or left out) with a caveat
  size_t files = 0;
  size_t packed = 0;
  std::string manifestPath;
};

// False with a one-line reason in `error`; then nothing was changed under <out>.
bool Publish(const PublishOptions& options, PublishReport& report, std::string& error);

// The name the server keeps a file under. The client asks for ".dll", ".exe", ".ini"
// and ".vfp" (case-sensitive, wherever they stand in the path) with ".zip" appended
// and expects the packed form there; every other file is asked for as it is.
std::string ServerFileName(const std::string& relative);

}  // namespace patchling
