#include "updater/transfer/Md5.h"

#include <cstring>

namespace patchling {

namespace {

inline uint32_t RotateLeft(uint32_t x, int s) {
  return (x << s) | (x >> (32 - s));
}

// MD5 reads its message as little-endian words. On the little-endian machines we build
// for the memcpy is one unaligned load; elsewhere the bytes are assembled.
inline uint32_t LoadWord(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
         (uint32_t(p[3]) << 24);
#else
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
#endif
}

inline void StoreWord(unsigned char* p, uint32_t word) {
  p[0] = static_cast<unsigned char>(word);
  p[1] = static_cast<unsigned char>(word >> 8);
  p[2] = static_cast<unsigned char>(word >> 16);
  p[3] = static_cast<unsigned char>(word >> 24);
}

// The four round functions in the forms that need the fewest dependent operations:
// F selects with one and, G adds two disjoint masks (so both halves are computed in
// parallel), I is the RFC's own form.
inline void StepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x,
                  uint32_t t, int s) {
  a += (d ^ (b & (c ^ d))) + x + t;
  a = RotateLeft(a, s) + b;
}
inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x,
                  uint32_t t, int s) {
  a += x + t + (c & ~d);
  a += b & d;
  a = RotateLeft(a, s) + b;
}
inline void StepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x,
                  uint32_t t, int s) {
  a += (b ^ c ^ d) + x + t;
  a = RotateLeft(a, s) + b;
}
inline void StepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x,
                  uint32_t t, int s) {
  a += (c ^ (b | ~d)) + x + t;
  a = RotateLeft(a, s) + b;
}

// Runs the compression function over whole 64-byte blocks, keeping the chaining words
// in registers between blocks.
void Transform(uint32_t state[4], const unsigned char* p, size_t blocks) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; blocks != 0; --blocks, p += 64) {
    const uint32_t aa = a, bb = b, cc = c, dd = d;
#define W(k) LoadWord(p + 4 * (k))
    StepF(a, b, c, d, W(0), 0xd76aa478, 7);
    StepF(d, a, b, c, W(1), 0xe8c7b756, 12);
    StepF(c, d, a, b, W(2), 0x242070db, 17);
    StepF(b, c, d, a, W(3), 0xc1bdceee, 22);
    StepF(a, b, c, d, W(4), 0xf57c0faf, 7);
    StepF(d, a, b, c, W(5), 0x4787c62a, 12);
    StepF(c, d, a, b, W(6), 0xa8304613, 17);
    StepF(b, c, d, a, W(7), 0xfd469501, 22);
    StepF(a, b, c, d, W(8), 0x698098d8, 7);
    StepF(d, a, b, c, W(9), 0x8b44f7af, 12);
    StepF(c, d, a, b, W(10), 0xffff5bb1, 17);
    StepF(b, c, d, a, W(11), 0x895cd7be, 22);
    StepF(a, b, c, d, W(12), 0x6b901122, 7);
    StepF(d, a, b, c, W(13), 0xfd987193, 12);
    StepF(c, d, a, b, W(14), 0xa679438e, 17);
    StepF(b, c, d, a, W(15), 0x49b40821, 22);

    StepG(a, b, c, d, W(1), 0xf61e2562, 5);
    StepG(d, a, b, c, W(6), 0xc040b340, 9);
    StepG(c, d, a, b, W(11), 0x265e5a51, 14);
    StepG(b, c, d, a, W(0), 0xe9b6c7aa, 20);
    StepG(a, b, c, d, W(5), 0xd62f105d, 5);
    StepG(d, a, b, c, W(10), 0x02441453, 9);
    StepG(c, d, a, b, W(15), 0xd8a1e681, 14);
    StepG(b, c, d, a, W(4), 0xe7d3fbc8, 20);
    StepG(a, b, c, d, W(9), 0x21e1cde6, 5);
    StepG(d, a, b, c, W(14), 0xc33707d6, 9);
    StepG(c, d, a, b, W(3), 0xf4d50d87, 14);
    StepG(b, c, d, a, W(8), 0x455a14ed, 20);
    StepG(a, b, c, d, W(13), 0xa9e3e905, 5);
    StepG(d, a, b, c, W(2), 0xfcefa3f8, 9);
    StepG(c, d, a, b, W(7), 0x676f02d9, 14);
    StepG(b, c, d, a, W(12), 0x8d2a4c8a, 20);

    StepH(a, b, c, d, W(5), 0xfffa3942, 4);
    StepH(d, a, b, c, W(8), 0x8771f681, 11);
    StepH(c, d, a, b, W(11), 0x6d9d6122, 16);
    StepH(b, c, d, a, W(14), 0xfde5380c, 23);
    StepH(a, b, c, d, W(1), 0xa4beea44, 4);
    StepH(d, a, b, c, W(4), 0x4bdecfa9, 11);
    StepH(c, d, a, b, W(7), 0xf6bb4b60, 16);
    StepH(b, c, d, a, W(10), 0xbebfbc70, 23);
    StepH(a, b, c, d, W(13), 0x289b7ec6, 4);
    StepH(d, a, b, c, W(0), 0xeaa127fa, 11);
    StepH(c, d, a, b, W(3), 0xd4ef3085, 16);
    StepH(b, c, d, a, W(6), 0x04881d05, 23);
    StepH(a, b, c, d, W(9), 0xd9d4d039, 4);
    StepH(d, a, b, c, W(12), 0xe6db99e5, 11);
    StepH(c, d, a, b, W(15), 0x1fa27cf8, 16);
    StepH(b, c, d, a, W(2), 0xc4ac5665, 23);

    StepI(a, b, c, d, W(0), 0xf4292244, 6);
    StepI(d, a, b, c, W(7), 0x432aff97, 10);
    StepI(c, d, a, b, W(14), 0xab9423a7, 15);
    StepI(b, c, d, a, W(5), 0xfc93a039, 21);
    StepI(a, b, c, d, W(12), 0x655b59c3, 6);
    StepI(d, a, b, c, W(3), 0x8f0ccc92, 10);
    StepI(c, d, a, b, W(10), 0xffeff47d, 15);
    StepI(b, c, d, a, W(1), 0x85845dd1, 21);
    StepI(a, b, c, d, W(8), 0x6fa87e4f, 6);
    StepI(d, a, b, c, W(15), 0xfe2ce6e0, 10);
    StepI(c, d, a, b, W(6), 0xa3014314, 15);
    StepI(b, c, d, a, W(13), 0x4e0811a1, 21);
    StepI(a, b, c, d, W(4), 0xf7537e82, 6);
    StepI(d, a, b, c, W(11), 0xbd3af235, 10);
    StepI(c, d, a, b, W(2), 0x2ad7d2bb, 15);
    StepI(b, c, d, a, W(9), 0xeb86d391, 21);
#undef W
    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

inline char FoldAsciiCase(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

}  // namespace

void Md5Init(Md5Context& context) {
  context.state[0] = 0x67452301;
  context.state[1] = 0xefcdab89;
  context.state[2] = 0x98badcfe;
  context.state[3] = 0x10325476;
  context.byteCount = 0;
  context.blockFill = 0;
}

void Md5Update(Md5Context& context, const void* data, size_t length) {
  if (length == 0) return;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  context.byteCount += length;

  if (context.blockFill != 0) {
    size_t take = 64 - context.blockFill;
    if (take > length) take = length;
    std::memcpy(context.block + context.blockFill, p, take);
    context.blockFill += static_cast<uint32_t>(take);
    p += take;
    length -= take;
    if (context.blockFill < 64) return;
    Transform(context.state, context.block, 1);
    context.blockFill = 0;
  }

  // Whole blocks are hashed straight from the caller's memory, without a copy.
  const size_t blocks = length / 64;
  if (blocks != 0) {
    Transform(context.state, p, blocks);
    p += blocks * 64;
    length -= blocks * 64;
  }
  if (length != 0) {
    std::memcpy(context.block, p, length);
    context.blockFill = static_cast<uint32_t>(length);
  }
}

void Md5Final(Md5Context& context, unsigned char digest[16]) {
  const uint64_t bitCount = context.byteCount * 8;
  uint32_t fill = context.blockFill;
  context.block[fill++] = 0x80;
  // The bit count needs the last 8 bytes of a block; if the 0x80 left fewer, the
  // count goes into one more block of zeros.
  if (fill > 56) {
    std::memset(context.block + fill, 0, 64 - fill);
    Transform(context.state, context.block, 1);
    fill = 0;
  }
  std::memset(context.block + fill, 0, 56 - fill);
  StoreWord(context.block + 56, static_cast<uint32_t>(bitCount));
  StoreWord(context.block + 60, static_cast<uint32_t>(bitCount >> 32));
  Transform(context.state, context.block, 1);

  for (int i = 0; i < 4; ++i) StoreWord(digest + 4 * i, context.state[i]);
  Md5Init(context);
}

void Md5Hex(const void* data, size_t length, char digest[33]) {
  Md5Context context;
  Md5Init(context);
  Md5Update(context, data, length);
  Md5FinalHex(context, digest);
}

void Md5FinalHex(Md5Context& context, char digest[33]) {
  unsigned char bytes[16];
  Md5Final(context, bytes);

  // Byte i of the digest is byte i % 4 (lowest first) of chaining word i / 4, so this
  // is the same text as printing each byte-reversed word with "%.8X".
  static const char kHexDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    digest[2 * i] = kHexDigits[bytes[i] >> 4];
    digest[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
  }
  digest[32] = '\0';
}

bool DigestTextsMatch(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (int i = 0; i < 32; ++i) {
    // Stopping at the first terminator also keeps us from reading past a short text.
    if (a[i] == '\0' || b[i] == '\0') return false;
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  }
  return true;
}

}  // namespace patchling
