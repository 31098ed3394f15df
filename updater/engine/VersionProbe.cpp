#include "updater/engine/VersionProbe.h"

#include <cstring>

namespace patchling {

namespace {

constexpr int64_t kPartMax = 2147483647;
constexpr int64_t kPartMin = -2147483647LL - 1;

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads one part as atoi would. Out-of-range numbers clamp, so a hostile text
// cannot overflow; a real version part never comes near the limits.
template <typename CharAt>
int32_t ReadPart(const CharAt& at, size_t pos) {
  while (IsBlank(at(pos))) ++pos;
  bool negative = false;
  if (at(pos) == u'-' || at(pos) == u'+') {
    negative = at(pos) == u'-';
    ++pos;
  }
  int64_t magnitude = 0;
  for (char16_t c = at(pos); IsDigit(c); c = at(++pos)) {
    // Past 2^31 the result is clamped anyway: stop growing before int64 could overflow.
    if (magnitude <= kPartMax) magnitude = magnitude * 10 + (c - u'0');
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > kPartMax) value = kPartMax;
  if (value < kPartMin) value = kPartMin;
  return static_cast<int32_t>(value);
}

// `at(i)` gives the character at i, zero at and after the end of the text.
template <typename CharAt>
int64_t ParseVersionChars(const CharAt& at) {
  uint64_t value = 0;
  size_t pos = 0;
  for (int shift = 48; shift >= 0; shift -= 16) {
    // Built unsigned: shifting a negative part left is undefined for signed types.
    value |= static_cast<uint64_t>(static_cast<int64_t>(ReadPart(at, pos))) << shift;
    for (;;) {
      char16_t c = at(pos);
      if (c == 0) return static_cast<int64_t>(value);
      ++pos;
      if (c == u',' || c == u'.') break;
    }
  }
  return static_cast<int64_t>(value);
}

// Little-endian UTF-16 character at `index` of raw bytes, which need not be aligned.
char16_t Utf16At(const unsigned char* bytes, size_t index) {
  return static_cast<char16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

// Converts through `convert` (Latin-1 when null) into out[0..capacity], always
// terminated; out must hold capacity + 1 characters.
void ConvertAnsi(AnsiToUtf16 convert, const char* text, size_t count, char16_t* out,
                 size_t capacity) {
  if (!convert) convert = Latin1ToUtf16;
  size_t written = count ? convert(text, count, out, capacity) : 0;
  if (written > capacity) written = capacity;
  out[written] = 0;
}

const char16_t* FindText(const char16_t* text, const char16_t* key) {
  size_t keyLength = 0;
  while (key[keyLength]) ++keyLength;
  for (const char16_t* p = text; *p; ++p) {
    size_t i = 0;
    while (i < keyLength && p[i] == key[i]) ++i;
    if (i == keyLength) return p;
  }
  return nullptr;
}

bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

// ---- PE module reading -------------------------------------------------------------
// Every offset and size below comes from the file and is checked against the bytes
// actually present before it is used; sums are formed in 64 bits so they cannot wrap
// on a 32-bit build.

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Read32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct ByteSpan {
  const unsigned char* data;
  size_t size;
  bool Has(uint64_t offset, uint64_t length) const {
    return offset <= size && length <= size - offset;
  }
};

constexpr uint32_t kResourceTypeVersion = 16;
constexpr uint32_t kSubdirectoryBit = 0x80000000u;
constexpr size_t kSectionHeaderSize = 40;

struct PeImage {
  ByteSpan file;
  uint64_t sectionTable;
  uint32_t sectionCount;

  // The file offset and the number of bytes present in the file for an RVA, as the
  // loader maps the sections; false when the RVA is not backed by file data.
  bool RvaToFile(uint32_t rva, uint64_t* offset, uint64_t* available) const {
    for (uint32_t i = 0; i < sectionCount; ++i) {
      const unsigned char* section = file.data + sectionTable + i * kSectionHeaderSize;
      uint32_t virtualSize = Read32(section + 8);
      uint32_t virtualAddress = Read32(section + 12);
      uint32_t rawSize = Read32(section + 16);
      uint32_t rawPointer = Read32(section + 20);
      uint32_t extent = virtualSize ? virtualSize : rawSize;
      if (rva < virtualAddress || rva - virtualAddress >= extent) continue;
      uint32_t delta = rva - virtualAddress;
      if (delta >= rawSize) return false;  // zero-filled memory, nothing in the file
      uint64_t start = static_cast<uint64_t>(rawPointer) + delta;
      if (start >= file.size) return false;
      uint64_t inSection = rawSize - delta;
      uint64_t inFile = file.size - start;
      *offset = start;
      *available = inSection < inFile ? inSection : inFile;
      return true;
    }
    return false;
  }
};

bool OpenPeImage(const unsigned char* data, size_t size, PeImage* image, uint32_t* resourceRva) {
  ByteSpan file{data, size};
  if (!file.Has(0, 64) || data[0] != 'M' || data[1] != 'Z') return false;
  uint64_t peHeader = Read32(data + 0x3C);
  if (!file.Has(peHeader, 24)) return false;
  if (std::memcmp(data + peHeader, "PE\0\0", 4) != 0) return false;
  const unsigned char* coff = data + peHeader + 4;
  uint32_t sectionCount = Read16(coff + 2);
  uint32_t optionalSize = Read16(coff + 16);
  uint64_t optional = peHeader + 24;
  if (!file.Has(optional, optionalSize) || optionalSize < 2) return false;

  // The data directories follow the fields whose width differs between PE32 and PE32+.
  uint32_t directoryCountField;
  switch (Read16(data + optional)) {
    case 0x10B: directoryCountField = 92; break;   // PE32
    case 0x20B: directoryCountField = 108; break;  // PE32+
    default: return false;
  }
  constexpr uint32_t kResourceDirectoryIndex = 2;
  uint32_t resourceEntry = directoryCountField + 4 + kResourceDirectoryIndex * 8;
  if (optionalSize < resourceEntry + 8) return false;
  if (Read32(data + optional + directoryCountField) <= kResourceDirectoryIndex) return false;
  *resourceRva = Read32(data + optional + resourceEntry);
  if (*resourceRva == 0) return false;

  uint64_t sectionTable = optional + optionalSize;
  if (!file.Has(sectionTable, static_cast<uint64_t>(sectionCount) * kSectionHeaderSize)) return false;
  *image = PeImage{file, sectionTable, sectionCount};
  return true;
}

// One level of the resource tree: a 16-byte header, then the named entries, then the
// numbered ones, eight bytes each. Offsets are relative to the resource root.
struct ResourceDirectory {
  ByteSpan tree;
  uint64_t entries;
  uint32_t namedCount;
  uint32_t idCount;

  bool Open(const ByteSpan& resources, uint64_t offset) {
    tree = resources;
    if (!tree.Has(offset, 16)) return false;
    namedCount = Read16(tree.data + offset + 12);
    idCount = Read16(tree.data + offset + 14);
    entries = offset + 16;
    return tree.Has(entries, (static_cast<uint64_t>(namedCount) + idCount) * 8);
  }
  uint32_t Name(uint32_t index) const { return Read32(tree.data + entries + index * 8); }
  uint32_t Target(uint32_t index) const { return Read32(tree.data + entries + index * 8 + 4); }
};

}  // namespace

int64_t PackVersion(int32_t a, int32_t b, int32_t c, int32_t d) {
  auto widen = [](int32_t part) { return static_cast<uint64_t>(static_cast<int64_t>(part)); };
  return static_cast<int64_t>((widen(a) << 48) | (widen(b) << 32) | (widen(c) << 16) | widen(d));
}

int64_t ParseVersionText(const char16_t* text) {
  if (!text) return 0;
  // Characters are only read up to the first zero, which ends every loop.
  return ParseVersionChars([text](size_t i) { return text[i]; });
}

int64_t ParseVersionText(const char16_t* text, size_t length) {
  if (!text) return 0;
  return ParseVersionChars([text, length](size_t i) { return i < length ? text[i] : u'\0'; });
}

size_t Latin1ToUtf16(const char* text, size_t count, char16_t* out, size_t capacity) {
  size_t n = count < capacity ? count : capacity;
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(text[i]);
  return n;
}

VersionProbeKind ProbeKindForPath(const char* path) {
  if (!path || !*path) return VersionProbeKind::None;
  const char* extension = std::strrchr(path, '.');
  if (!extension) return VersionProbeKind::Resource;
  if (EqualsIgnoringAsciiCase(extension, ".ini")) return VersionProbeKind::Text;
  if (EqualsIgnoringAsciiCase(extension, ".chm")) return VersionProbeKind::Help;
  return VersionProbeKind::Resource;
}

int64_t ProbeTextVersion(const unsigned char* bytes, size_t count, AnsiToUtf16 convert) {
  // The zero-filled tail of the 128-byte buffer terminates the text in either form:
  // a UTF-16 file is searched in its first 48 characters only, the mark included.
  unsigned char buffer[128] = {};
  if (count > kTextProbeBytes) count = kTextProbeBytes;
  if (bytes && count) std::memcpy(buffer, bytes, count);

  constexpr size_t kCapacity = 128;
  char16_t text[kCapacity + 1] = {};
  if (buffer[0] == 0xFF && buffer[1] == 0xFE) {
    for (size_t i = 0; i < sizeof buffer / 2; ++i) text[i] = Utf16At(buffer, i);
  } else {
    const void* end = std::memchr(buffer, 0, sizeof buffer);
    size_t length = static_cast<size_t>(static_cast<const unsigned char*>(end) - buffer);
    ConvertAnsi(convert, reinterpret_cast<const char*>(buffer), length, text, kCapacity);
  }
  const char16_t* found = FindText(text, u"version=");
  return found ? ParseVersionText(found + 8) : 0;
}

int64_t ProbeHelpVersion(const unsigned char* bytes, size_t count, AnsiToUtf16 convert) {
  static const char kMarker[] = "@version@";
  constexpr ptrdiff_t kMarkerLength = 9;
  constexpr size_t kValueBytes = 24;
  if (!bytes) return 0;
  if (count > kHelpProbeBytes) count = kHelpProbeBytes;

  // Signed, so a read of fewer than 9 bytes searches nothing. The strict bound also
  // leaves the very last start offset untried.
  ptrdiff_t limit = static_cast<ptrdiff_t>(count) - kMarkerLength;
  for (ptrdiff_t i = 0; i < limit; ++i) {
    if (std::memcmp(bytes + i, kMarker, kMarkerLength) != 0) continue;
    // The value may run past what was read: the rest counts as zero bytes.
    char value[kValueBytes] = {};
    size_t start = static_cast<size_t>(i + kMarkerLength);
    size_t present = count - start < kValueBytes ? count - start : kValueBytes;
    std::memcpy(value, bytes + start, present);
    constexpr size_t kCapacity = 64;
    char16_t text[kCapacity + 1] = {};
    ConvertAnsi(convert, value, kValueBytes, text, kCapacity);
    return ParseVersionText(text, kCapacity);
  }
  return 0;
}

int64_t ProbeResourceVersion(const unsigned char* data, size_t size) {
  static const char16_t kKey[] = u"FileVersion";
  constexpr size_t kKeyLength = 11;
  // The key, its terminating zero and one character that aligns the value.
  constexpr size_t kValueOffset = 13;
  if (!data) return 0;
  size_t chars = size / 2;
  if (chars <= kKeyLength) return 0;
  for (size_t i = 0; i < chars - kKeyLength; ++i) {
    size_t k = 0;
    while (k < kKeyLength && Utf16At(data, i + k) == kKey[k]) ++k;
    if (k < kKeyLength) continue;
    // A key near the end of the data leaves the value short or missing: the text
    // then ends with the data instead of running past it.
    size_t start = i + kValueOffset;
    size_t length = start < chars ? chars - start : 0;
    return ParseVersionChars([data, start, length](size_t j) {
      return j < length ? Utf16At(data, start + j) : u'\0';
    });
  }
  return 0;
}

bool FindVersionResource(const unsigned char* file, size_t size, const unsigned char** data,
                         size_t* dataSize) {
  if (!file || !data || !dataSize) return false;
  PeImage image{};
  uint32_t rootRva = 0;
  if (!OpenPeImage(file, size, &image, &rootRva)) return false;
  uint64_t rootOffset = 0, rootAvailable = 0;
  if (!image.RvaToFile(rootRva, &rootOffset, &rootAvailable)) return false;
  ByteSpan resources{file + rootOffset, static_cast<size_t>(rootAvailable)};

  // Type level: numbered types follow the named ones.
  ResourceDirectory types;
  if (!types.Open(resources, 0)) return false;
  uint32_t namesOffset = 0;
  bool found = false;
  for (uint32_t i = types.namedCount; i < types.namedCount + types.idCount && !found; ++i) {
    if (types.Name(i) == kResourceTypeVersion) {
      if (!(types.Target(i) & kSubdirectoryBit)) return false;
      namesOffset = types.Target(i) & ~kSubdirectoryBit;
      found = true;
    }
  }
  if (!found) return false;

  // Name level: the first entry in directory order is the first one enumerated.
  ResourceDirectory names;
  if (!names.Open(resources, namesOffset) || names.namedCount + names.idCount == 0) return false;
  if (!(names.Target(0) & kSubdirectoryBit)) return false;

  // Language level: the first language.
  ResourceDirectory languages;
  if (!languages.Open(resources, names.Target(0) & ~kSubdirectoryBit) ||
      languages.namedCount + languages.idCount == 0)
    return false;
  uint32_t entryOffset = languages.Target(0);
  if ((entryOffset & kSubdirectoryBit) || !resources.Has(entryOffset, 16)) return false;

  uint32_t dataRva = Read32(resources.data + entryOffset);
  uint32_t length = Read32(resources.data + entryOffset + 4);
  uint64_t offset = 0, available = 0;
  if (!image.RvaToFile(dataRva, &offset, &available) || length > available) return false;
  *data = file + offset;
  *dataSize = length;
  return true;
}

int64_t ProbeVersionOfFile(const char* path, const unsigned char* bytes, size_t size,
                           AnsiToUtf16 convert) {
  if (!bytes) size = 0;
  switch (ProbeKindForPath(path)) {
    case VersionProbeKind::None:
      return 0;
    case VersionProbeKind::Text:
      return ProbeTextVersion(bytes, size, convert);
    case VersionProbeKind::Help:
      if (size <= kHelpProbeOffset) return 0;
      return ProbeHelpVersion(bytes + kHelpProbeOffset, size - kHelpProbeOffset, convert);
    case VersionProbeKind::Resource: {
      const unsigned char* data = nullptr;
      size_t dataSize = 0;
      if (!FindVersionResource(bytes, size, &data, &dataSize)) return 0;
      return ProbeResourceVersion(data, dataSize);
    }
  }
  return 0;
}

}  // namespace patchling
