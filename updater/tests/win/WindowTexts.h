// The main window's status texts as the built-in string table has them, for the
// tests that drive the window.
#pragma once

namespace patchling {

namespace window_texts {

constexpr char kChecking[] = "Check for Updates...";
constexpr char kDownloading[] = "Downloading update...";
constexpr char kInstalled[] = "Update has been successfully installed.";
constexpr char kUpToDate[] = "Your software is up-to-date.";
constexpr char kAborted[] = "Update has been aborted.";
constexpr char kCannotConnect[] = "Cannot connect to the Vorlex web server.";
constexpr char kFailed[] = "Update failed.";
constexpr char kAvailablePrefix[] = "A newer version is available.";

}  // namespace window_texts

}  // namespace patchling
