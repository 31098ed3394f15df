// The response side of the update client: where the headers end, whether the body
// comes in chunked framing, and undoing that framing. Everything here reads bytes
// straight from the network, so every length is checked against the data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace patchling {

// Finds the first "\r\n\r\n" in a raw response read as text from its start: the search
// ends at the first zero byte, as a text search over the zero-terminated response
// would. On success headerLength is the length of the headers including that empty
// line, which is where the body starts.
bool FindHeaderEnd(const unsigned char* data, size_t length, size_t& headerLength);

// True when the headers (status line included, as returned by FindHeaderEnd) carry a
// Transfer-Encoding whose last coding is "chunked". Names and codings are compared
// without regard to case.
bool IsChunkedTransfer(const unsigned char* headers, size_t headerLength);

// The headers may take at most this much (status line and empty line included): a
// longer block is no answer of a web server serving files.
constexpr size_t kMaxHeaderLength = 64 * 1024;

enum class LengthHeader {
  kNone,     // no Content-Length
  kFound,    // one value, or several equal ones: decimal digits with blanks around
  kInvalid,  // anything else: the body's end cannot be known
};

// The Content-Length of the headers (as returned by FindHeaderEnd). A body that ends
// before it is cut short; bytes after it belong to no body.
LengthHeader FindContentLength(const unsigned char* headers, size_t headerLength, uint64_t& length);

// True when the headers carry a Content-Encoding other than "identity": the client
// never asks for one, so such a body is not the file's bytes.
bool HasContentEncoding(const unsigned char* headers, size_t headerLength);

enum class ChunkedResult {
  kComplete,   // the last chunk and the trailer section arrived
  kTruncated,  // the data ended inside the framing; what was decoded so far is kept
  kMalformed,  // the framing is broken
};

// Removes the chunked framing from body[0, length) in place. decodedLength receives
// the number of body bytes now at the start of the area: all of them when the result
// is kComplete, the bytes of every chunk that arrived (the last one possibly in part)
// when it is kTruncated, and those before the fault when it is kMalformed. Bytes after
// the end of a complete chunked body are ignored.
ChunkedResult DecodeChunkedBody(unsigned char* body, size_t length, size_t& decodedLength);

}  // namespace patchling
