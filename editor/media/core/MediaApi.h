#pragma once
// Linkage of the media library's classes and functions.
//
// The library ships as RsMedia.dll: its own build defines MEDIA_BUILDING_DLL, modules that
// link its import library (DiscWright.dll, the editor) define MEDIA_USING_DLL. Without
// either (native builds, test programs that link the core statically) nothing is decorated.

#if defined(_WIN32) && defined(MEDIA_BUILDING_DLL)
#define MEDIA_API __declspec(dllexport)
#elif defined(_WIN32) && defined(MEDIA_USING_DLL)
#define MEDIA_API __declspec(dllimport)
#else
#define MEDIA_API
#endif
