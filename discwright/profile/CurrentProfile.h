#pragma once
// The process-wide current profile: the settings new titles and the dialogs start from.
// Made by the library's start-up and destroyed by its shutdown.

class MediaProfile;

// Creates the current profile (a default profile); true when it exists afterwards.
bool CreateCurrentProfile();
void DestroyCurrentProfile();
// The current profile, or null outside start-up and shutdown.
MediaProfile* CurrentProfile();
