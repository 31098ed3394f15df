/*
 * Turns pixels into PNG files without an image library. A window is made to repaint, copied from
 * the screen and converted to packed RGB; a caller with RGB pixels of its own enters one step
 * later. Both ways end in WritePng, which builds the whole file in memory from length-prefixed
 * chunks with checksums and writes it in one go. The picture data is wrapped as an uncompressed
 * zlib stream.
 */
#include "testing/support/Screenshot_win.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace testsupport {

namespace {

// The table is built on the first call. The value is inverted on the way in and out, so passing an
// earlier result as crc continues that checksum over more data.
uint32_t Crc32(const unsigned char* data, size_t length, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// PNG stores its numbers high byte first: 0x12345678 becomes 12 34 56 78.
void PutBigEndian(std::vector<unsigned char>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// The length counts the data alone, while the checksum covers type and data. type must have at
// least four characters.
void PutChunk(std::vector<unsigned char>& file, const char* type, const std::vector<unsigned char>& data) {
  PutBigEndian(file, static_cast<uint32_t>(data.size()));
  std::vector<unsigned char> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  file.insert(file.end(), typed.begin(), typed.end());
  PutBigEndian(file, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) blocks: no compressor needed, and a
// screenshot of a dialog is small anyway.
std::vector<unsigned char> ZlibStored(const std::vector<unsigned char>& raw) {
  std::vector<unsigned char> out = {0x78, 0x01};
  size_t offset = 0;
  // Runs at least once, so empty input still gets its final block. A block holds at most 65535
  // bytes because its length has 16 bits: 100000 bytes become 65535 with flag 0 and 34465 with
  // flag 1.
  do {
    const size_t block = std::min<size_t>(65535, raw.size() - offset);
    const bool last = offset + block == raw.size();
    out.push_back(last ? 1 : 0);
    // Length, low byte first, then its complement: 300 is 0x012C and gives 2C 01 D3 FE.
    out.push_back(static_cast<unsigned char>(block & 0xFF));
    out.push_back(static_cast<unsigned char>(block >> 8));
    out.push_back(static_cast<unsigned char>(~block & 0xFF));
    out.push_back(static_cast<unsigned char>((~block >> 8) & 0xFF));
    out.insert(out.end(), raw.begin() + offset, raw.begin() + offset + block);
    offset += block;
  } while (offset < raw.size());
  // Adler-32 of the raw bytes, not of the blocks. The single byte 97 gives a = 98 and b = 98,
  // stored as 00 62 00 62.
  uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(out, (b << 16) | a);
  return out;
}

std::string ScreenshotFolder() {
  // The two literals are joined at compile time, so the macro must be a string literal. "/b/shots"
  // would give "Z:\b\shots".
  std::string folder = "Z:" TEST_SUPPORT_SCREENSHOT_DIR;
  for (char& c : folder) {
    if (c == '/') c = '\\';
  }
  return folder;
}

}  // namespace

// rgb holds width * 3 bytes per row with no padding between rows.
bool WritePng(const std::string& path, int width, int height, const unsigned char* rgb) {
  std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  PutChunk(file, "IHDR", header);
  std::vector<unsigned char> raw;
  // One filter byte precedes each row: a 2 by 2 picture takes 2 * (6 + 1) = 14 bytes.
  raw.reserve(static_cast<size_t>(height) * (3 * width + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    const unsigned char* row = rgb + static_cast<size_t>(y) * 3 * width;
    raw.insert(raw.end(), row, row + 3 * width);
  }
  PutChunk(file, "IDAT", ZlibStored(raw));
  PutChunk(file, "IEND", {});

  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // Buffered data may fail to reach the disk only at the close, so its result counts as well.
  return std::fclose(out) == 0 && written;
}

// Copies from the screen, so anything lying over the window shows in the picture. With alsoShown,
// the picture covers the smallest rectangle around both windows.
bool SaveWindowScreenshot(HWND window, const std::string& name, HWND alsoShown) {
  if (!IsWindow(window)) return false;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  // The window belongs to another thread: let it paint.
  DWORD_PTR ignored = 0;
  // WM_NULL does nothing, but the call returns only once the window's thread has handled it or 5
  // seconds have passed. The pause leaves time for painting, and the second message waits for work
  // still going on.
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
  Sleep(250);
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);

  RECT rect;
  if (!GetWindowRect(window, &rect)) return false;
  RECT other;
  if (alsoShown && GetWindowRect(alsoShown, &other)) UnionRect(&rect, &rect, &other);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;

  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  // Plain calls, released on every path below: test support uses no product code.
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  bool copied = false;
  if (memory && bitmap) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != 0;
    // GetDIBits needs the bitmap not to be selected into a device context.
    SelectObject(memory, previous);
  }
  // At 4 bytes per pixel, rows need no padding.
  std::vector<unsigned char> bgrx(static_cast<size_t>(width) * height * 4);
  if (copied) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The call returns the number of rows copied; fewer than height counts as a failure.
    copied = GetDIBits(screen, bitmap, 0, height, bgrx.data(), &info, DIB_RGB_COLORS) == height;
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!copied) return false;

  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    // Swaps blue, green, red into RGB order and drops the fourth byte.
    rgb[3 * i] = bgrx[4 * i + 2];
    rgb[3 * i + 1] = bgrx[4 * i + 1];
    rgb[3 * i + 2] = bgrx[4 * i];
  }
  const std::string folder = ScreenshotFolder();
  // Fails harmlessly when the folder exists; if it could not be made, opening the file fails
  // instead.
  CreateDirectoryA(folder.c_str(), nullptr);
  return WritePng(folder + "\\" + name + ".png", width, height, rgb.data());
}

}  // namespace testsupport

namespace testsupport {

bool SaveRgbScreenshot(const std::string& name, int width, int height, const unsigned char* rgb) {
  const std::string folder = ScreenshotFolder();
  CreateDirectoryA(folder.c_str(), nullptr);
  return WritePng(folder + "\\" + name + ".png", width, height, rgb);
}

}  // namespace testsupport
