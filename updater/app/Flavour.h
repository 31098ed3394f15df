// The product flavour: plain, or DVD (installed with DiscWright). Settled once
// during start-up and read everywhere afterwards.
#pragma once

namespace patchling {

enum class Flavour { Plain, Dvd };

void SetFlavour(Flavour flavour);
Flavour CurrentFlavour();

// "rsm" or "dvd": names the staging folder and the server's folder of files.
const char* FlavourWord(Flavour flavour);
// "@RSM Update@\r\n" or "@RSM-DVD Update@\r\n": frames the manifest and names the
// one-instance event.
const char* FlavourMarker(Flavour flavour);
// "rsm.php" or "dvd.php": the manifest script on the server.
const char* ManifestScript(Flavour flavour);
// The built-in window title, in code page 936.
const char* BuiltInTitle(Flavour flavour);
// The code page the built-in titles are written in (simplified Chinese): the window
// shows them converted from it, whatever the system's ANSI code page.
constexpr unsigned kBuiltInTitleCodePage = 936;

inline const char* FlavourWord() { return FlavourWord(CurrentFlavour()); }
inline const char* FlavourMarker() { return FlavourMarker(CurrentFlavour()); }
inline const char* ManifestScript() { return ManifestScript(CurrentFlavour()); }
inline const char* BuiltInTitle() { return BuiltInTitle(CurrentFlavour()); }

}  // namespace patchling
