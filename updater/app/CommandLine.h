// What the command line asks for: the flavour switch and the mode.
#pragma once

namespace patchling {

enum class StartMode { Interactive, QuietCheck, Install };

struct StartOptions {
  bool plainRequested = false;  // "-rsm" anywhere (case-sensitive)
  StartMode mode = StartMode::Interactive;
};

// The command line is the text after the program name. Only its first two
// characters select the mode: "/U" or "-u" (any case) installs, "/C" or "-c" checks
// quietly; so "/Update" installs and "-rsm /C" is an interactive start.
StartOptions ParseCommandLine(const char* commandLine);

// The name of the one-instance event, fixed before DiscWright.dll's absence can
// still turn the flavour plain.
const char* InstanceEventName(const StartOptions& options);

}  // namespace patchling
