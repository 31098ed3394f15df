#include "updater/transfer/HttpRequest.h"

#include <cstdio>
#include <cstring>

namespace patchling {

namespace {

// Appends to a fixed buffer and remembers whether anything did not fit, so a chain of
// appends needs one check at the end.
class BoundedText {
 public:
  BoundedText(char* out, size_t size) : out_(out), size_(size) {
    if (size_ > 0) out_[0] = '\0';
    else ok_ = false;
  }

  void Append(const char* text, size_t length) {
    if (!ok_) return;
    if (length >= size_ - used_) {
      ok_ = false;
      return;
    }
    memcpy(out_ + used_, text, length);
    used_ += length;
    out_[used_] = '\0';
  }
  void Append(const char* text) { Append(text, strlen(text)); }

  // On failure the caller gets an empty text rather than a cut one.
  bool Finish() {
    if (!ok_ && size_ > 0) out_[0] = '\0';
    return ok_;
  }

 private:
  char* out_;
  size_t size_;
  size_t used_ = 0;
  bool ok_ = true;
};

bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *prefix) return false;
  }
  return true;
}

// Copies text[0, length) into out (size outMax + 1), failing when it is longer.
bool CopyPart(const char* text, size_t length, char* out, size_t outMax) {
  if (length > outMax) return false;
  memcpy(out, text, length);
  out[length] = '\0';
  return true;
}

bool ParsePort(const char* text, size_t length, uint16_t& port) {
  if (length == 0 || length > 5) return false;
  uint32_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  if (value == 0 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

// Replaces every occurrence of `from` in `text` by `to`, into out.
bool ReplaceAll(const char* text, const char* from, const char* to, char* out, size_t outSize) {
  BoundedText result(out, outSize);
  const size_t fromLength = strlen(from);
  const char* rest = text;
  for (const char* hit = strstr(rest, from); hit != nullptr; hit = strstr(rest, from)) {
    result.Append(rest, static_cast<size_t>(hit - rest));
    result.Append(to);
    rest = hit + fromLength;
  }
  result.Append(rest);
  return result.Finish();
}

}  // namespace

bool ParseHttpAddress(const char* address, HttpAddress& out) {
  // Filled in a copy so that a failure leaves nothing half-parsed behind.
  HttpAddress parsed;
  parsed.host[0] = '\0';
  parsed.port = kDefaultHttpPort;
  parsed.path[0] = '\0';
  out = parsed;
  if (address == nullptr) return false;

  const char* rest = address;
  if (StartsWithNoCase(rest, "http://")) rest += 7;

  const char* slash = strchr(rest, '/');
  const size_t authorityLength = slash != nullptr ? static_cast<size_t>(slash - rest) : strlen(rest);

  // The port follows the last colon of the host part; anything else in the host is
  // left for the resolver to turn away.
  size_t hostLength = authorityLength;
  for (size_t i = authorityLength; i > 0; --i) {
    if (rest[i - 1] == ':') {
      hostLength = i - 1;
      if (!ParsePort(rest + i, authorityLength - i, parsed.port)) return false;
      break;
    }
  }
  if (hostLength == 0 || !CopyPart(rest, hostLength, parsed.host, kHostNameMax)) return false;

  // A bare host asks for the server's root.
  const char* path = slash != nullptr ? slash : "/";
  if (!CopyPart(path, strlen(path), parsed.path, kRequestPathMax)) return false;

  out = parsed;
  return true;
}

bool ComposeHostHeader(const HttpAddress& address, char* out, size_t outSize) {
  BoundedText text(out, outSize);
  text.Append(address.host);
  if (address.port != kDefaultHttpPort) {
    char port[8];
    snprintf(port, sizeof(port), ":%u", static_cast<unsigned>(address.port));
    text.Append(port);
  }
  return text.Finish();
}

// Characters a request path may carry as they are (RFC 3986 "pchar" and "/").
// Everything else, "%" included, is percent-encoded: stored paths are plain names,
// never already encoded, and a name may hold "%", "#", "\\" or bytes above 127.
static bool IsPathCharacter(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && strchr("-._~!$&'()*+,;=:@/", c) != nullptr;
}

bool ComposeRequestPath(const char* storedPath, char* out, size_t outSize) {
  if (outSize == 0) return false;
  out[0] = '\0';
  if (storedPath == nullptr) return false;

  char current[kComposedPathSize];
  char next[kComposedPathSize];
  BoundedText copy(current, sizeof(current));
  copy.Append(storedPath);
  if (!copy.Finish()) return false;

  // The server keeps these files packed under the name with ".zip" appended. Only what
  // the stored path contains is rewritten; none of these characters is encoded, so
  // rewriting before encoding gives the same names as after.
  static const char* const kPacked[][2] = {
      {".dll", ".dll.zip"}, {".exe", ".exe.zip"}, {".ini", ".ini.zip"}, {".vfp", ".vfp.zip"}};
  for (const auto& pair : kPacked) {
    if (strstr(storedPath, pair[0]) == nullptr) continue;
    if (!ReplaceAll(current, pair[0], pair[1], next, sizeof(next))) return false;
    memcpy(current, next, strlen(next) + 1);
  }

  static const char kHex[] = "0123456789ABCDEF";
  BoundedText result(out, outSize);
  for (const char* p = current; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (IsPathCharacter(c)) {
      result.Append(p, 1);
    } else {
      const char escaped[3] = {'%', kHex[c >> 4], kHex[c & 15]};
      result.Append(escaped, 3);
    }
  }
  return result.Finish();
}

bool ComposeRequestText(const HttpAddress& address, char* out, size_t outSize) {
  char path[kComposedPathSize];
  char host[kHostNameMax + 8];
  const bool parts = ComposeRequestPath(address.path, path, sizeof(path)) &&
                     ComposeHostHeader(address, host, sizeof(host));
  BoundedText text(out, outSize);
  if (!parts) {
    text.Finish();
    return false;
  }
  text.Append("GET ");
  text.Append(path);
  text.Append(" HTTP/1.1\r\nHost: ");
  text.Append(host);
  text.Append("\r\nAccept: */*\r\nConnection: Close\r\n\r\n");
  return text.Finish();
}

}  // namespace patchling
