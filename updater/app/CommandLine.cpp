/*
 * Derives the start options from the command line, and the event name from those options. Flavour
 * and mode are read independently: "/C -rsm" gives a quiet check of the plain flavour, while a
 * null text leaves the defaults.
 */
#include "updater/app/CommandLine.h"

#include <cstring>

#include "updater/app/Flavour.h"

namespace patchling {

StartOptions ParseCommandLine(const char* commandLine) {
  StartOptions options;
  if (!commandLine) return options;
  options.plainRequested = std::strstr(commandLine, "-rsm") != nullptr;
  if ((commandLine[0] == '/' || commandLine[0] == '-') && commandLine[1] != '\0') {
    const char second = commandLine[1];
    if (second == 'U' || second == 'u') {
      options.mode = StartMode::Install;
    } else if (second == 'C' || second == 'c') {
      options.mode = StartMode::QuietCheck;
    }
  }
  return options;
}

const char* InstanceEventName(const StartOptions& options) {
  return FlavourMarker(options.plainRequested ? Flavour::Plain : Flavour::Dvd);
}

}  // namespace patchling
