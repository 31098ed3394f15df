#include <windows.h>

#include "editor/media/ffmpeg/ClipProbe.h"

namespace media {

// FFmpeg's file protocol reads names as UTF-8 on Windows; the editor's names are in the
// system's 8-bit code page. "" when the name does not convert.
std::string PathForFFmpeg(const char* path) {
  if (!path) return std::string();
  const int wide = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (wide <= 0) return std::string();
  std::wstring w(static_cast<size_t>(wide), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, &w[0], wide) != wide) return std::string();
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &out[0], bytes, nullptr, nullptr) != bytes) {
    return std::string();
  }
  out.resize(static_cast<size_t>(bytes) - 1);
  return out;
}

}  // namespace media
