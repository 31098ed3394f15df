// The request side of the update client: splitting an update server address into
// where to connect and what to ask for, and composing the request text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace patchling {

// Longest host name taken from an address, and longest request path (the text from
// the first "/" after the host on).
constexpr size_t kHostNameMax = 127;
constexpr size_t kRequestPathMax = 255;

// Room for a composed request path: the worst stored path (255 blanks, each becoming
// "%20") fits, so composing only fails for paths the address parser never stores.
constexpr size_t kComposedPathSize = 1024;

// Room for the whole request text built from a composed path and a host with port.
constexpr size_t kRequestTextSize = 1400;

constexpr uint16_t kDefaultHttpPort = 80;

// An address split the way the link uses it.
struct HttpAddress {
  char host[kHostNameMax + 1];   // host name or dotted number, no port
  uint16_t port;                 // kDefaultHttpPort unless the address names one
  char path[kRequestPathMax + 1];  // from the first "/" on; "/" when the address has none
};

// Splits "[http://]host[:port][/path]" ("http://" in any case). Fails on an empty host,
// a host or path longer than the limits above, or a port that is not 1..65535.
bool ParseHttpAddress(const char* address, HttpAddress& out);

// The Host header value: the host, with ":port" when the port is not 80.
// Fails when it does not fit (size includes the terminator).
bool ComposeHostHeader(const HttpAddress& address, char* out, size_t outSize);

// The path as sent to the server: blanks become "%20", and ".dll", ".exe", ".ini" and
// ".vfp" (case-sensitive, wherever they occur) get ".zip" appended, because the server
// keeps those files packed. Fails, leaving an empty text, when the result does not fit.
bool ComposeRequestPath(const char* storedPath, char* out, size_t outSize);

// "GET <composed path> HTTP/1.1\r\nHost: <host[:port]>\r\nAccept: */*\r\n"
// "Connection: Close\r\n\r\n". Fails, leaving an empty text, when it does not fit.
bool ComposeRequestText(const HttpAddress& address, char* out, size_t outSize);

}  // namespace patchling
