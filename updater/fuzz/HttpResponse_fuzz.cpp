// Feeds arbitrary bytes through what the client does with a response: find the end of
// the headers, look for chunked framing, and undo it in place. Areas handed to the
// decoder are heap copies of exactly their size, so any access past them is caught by
// the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "updater/transfer/HttpResponse.h"

using namespace patchling;

namespace {

// A completely decoded body framed again as one chunk must decode to itself.
void CheckReframing(const unsigned char* body, size_t length) {
  char sizeLine[32];
  const int lineLength = snprintf(sizeLine, sizeof(sizeLine), "%zx\r\n", length);
  std::vector<unsigned char> framed(sizeLine, sizeLine + lineLength);
  framed.insert(framed.end(), body, body + length);
  static const char kEnd[] = "\r\n0\r\n\r\n";
  framed.insert(framed.end(), kEnd, kEnd + 7);
  size_t decodedLength = 0;
  if (DecodeChunkedBody(framed.data(), framed.size(), decodedLength) != ChunkedResult::kComplete ||
      decodedLength != length || memcmp(framed.data(), body, length) != 0) {
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> response(data, data + size);
  size_t headerLength = 0;
  const bool found = FindHeaderEnd(response.data(), response.size(), headerLength);
  if (found && (headerLength < 4 || headerLength > size)) abort();
  if (found) IsChunkedTransfer(response.data(), headerLength);
  // Also on everything, so the header scan meets data with no empty line in it.
  IsChunkedTransfer(response.data(), response.size());

  // The body, or the whole input when there are no headers, goes to the decoder
  // whether or not the headers ask for it, so the decoder meets arbitrary bytes.
  const size_t bodyStart = found ? headerLength : 0;
  std::vector<unsigned char> body(response.begin() + static_cast<std::ptrdiff_t>(bodyStart),
                                  response.end());
  size_t decodedLength = 0;
  const ChunkedResult result = DecodeChunkedBody(body.data(), body.size(), decodedLength);
  if (decodedLength > body.size()) abort();
  if (result == ChunkedResult::kComplete) {
    if (body.size() < decodedLength + 5) abort();  // "0\r\n\r\n" at least
    CheckReframing(body.data(), decodedLength);
  }
  return 0;
}
