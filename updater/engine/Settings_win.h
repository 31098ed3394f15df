// Patchling.cfg in the configuration folder: section "Patchling", keys "Server"
// and "UpdateTime".
#pragma once

namespace patchling {

// The "Server" setting, read once per process (at most 255 characters), or the
// built-in default "http://" + update host + "/patchling/".
const char* GetServerBase();

// Writes one key of section "Patchling"; a failed write is not reported, and
// nothing is written when there is no usable configuration folder.
void WriteSetting(const char* key, const char* value);

// The default server base of this build.
const char* DefaultServerBase();

void ResetSettingsForTesting();

}  // namespace patchling
