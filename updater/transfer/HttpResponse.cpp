/*
 * Reads a raw HTTP response in its receive buffer: it finds where the headers end, picks single
 * facts out of them and strips chunked framing from the body. FindHeaderEnd supplies the header
 * length that the three header queries take. Those queries share ForEachHeaderValue, which walks
 * the lines and hands matching values to a lambda that gathers the answer in its caller's locals.
 * DecodeChunkedBody works separately on the bytes after the headers and rewrites them in place. No
 * state is kept between calls.
 */
#include "updater/transfer/HttpResponse.h"

#include <cstdint>
#include <cstring>

namespace patchling {

namespace {

char LowerAscii(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Only `text` is folded, so `lowerWord` must already be lower case or it can never match.
bool EqualsNoCase(const unsigned char* text, size_t length, const char* lowerWord) {
  const size_t wordLength = strlen(lowerWord);
  if (length != wordLength) return false;
  for (size_t i = 0; i < length; ++i) {
    if (LowerAscii(text[i]) != lowerWord[i]) return false;
  }
  return true;
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Remembers the last coding named by the Transfer-Encoding values seen so far: a list
// of codings separated by commas, each possibly with parameters after a ";".
void TakeCodings(const unsigned char* value, size_t length, const unsigned char*& last,
                 size_t& lastLength) {
  // `start` may equal `length`, which gives one empty element that is skipped below; stepping past
  // the last comma or the end then stops the loop. For "gzip, chunked;x=1" the elements taken are
  // "gzip" and then "chunked".
  size_t start = 0;
  while (start <= length) {
    size_t end = start;
    while (end < length && value[end] != ',') ++end;
    size_t nameEnd = start;
    while (nameEnd < end && value[nameEnd] != ';') ++nameEnd;
    size_t a = start;
    size_t b = nameEnd;
    while (a < b && IsBlank(value[a])) ++a;
    while (b > a && IsBlank(value[b - 1])) --b;
    if (b > a) {  // empty list elements do not count
      // Points into the caller's header bytes without copying, so the result lasts only as long as
      // that buffer. A value with no coding in it leaves the earlier one standing.
      last = value + a;
      lastLength = b - a;
    }
    start = end + 1;
  }
}

// The outcome of expecting a CRLF at body[at].
enum class LineEnd { kFound, kShort, kWrong };

LineEnd ExpectCrLf(const unsigned char* body, size_t length, size_t at) {
  // Running out of data is told apart from a wrong byte, so a lone "\r" at the very end is kShort,
  // while "\r" followed by something else is kWrong.
  if (at >= length) return LineEnd::kShort;
  if (body[at] != '\r') return LineEnd::kWrong;
  if (at + 1 >= length) return LineEnd::kShort;
  return body[at + 1] == '\n' ? LineEnd::kFound : LineEnd::kWrong;
}

// Calls take(value, valueLength) for every header named `lowerName` (folded
// continuation lines are joined to their header's value as separate calls).
template <typename Take>
void ForEachHeaderValue(const unsigned char* headers, size_t headerLength, const char* lowerName, Take take) {
  bool inHeader = false;
  size_t lineStart = 0;
  bool statusLine = true;
  while (lineStart < headerLength) {
    size_t lineEnd = lineStart;
    while (lineEnd < headerLength && headers[lineEnd] != '\n') ++lineEnd;
    const size_t next = lineEnd + 1;
    // Lines are split at "\n" and one "\r" before it is dropped, so bare "\n" line ends are
    // accepted here too.
    if (lineEnd > lineStart && headers[lineEnd - 1] == '\r') --lineEnd;
    const unsigned char* line = headers + lineStart;
    const size_t lineLength = lineEnd - lineStart;
    lineStart = next;
    if (statusLine) {
      statusLine = false;
      continue;
    }
    if (lineLength == 0) break;
    // A line starting with a blank continues the header above, so it counts only if that header
    // matched; `inHeader` carries this from line to line.
    if (IsBlank(line[0])) {
      if (inHeader) take(line, lineLength);
      continue;
    }
    const void* colon = memchr(line, ':', lineLength);
    if (colon == nullptr) {
      inHeader = false;
      continue;
    }
    const size_t nameLength = static_cast<size_t>(static_cast<const unsigned char*>(colon) - line);
    // The name is everything before the colon, compared exactly: a blank between name and colon
    // makes it a different name.
    inHeader = EqualsNoCase(line, nameLength, lowerName);
    if (inHeader) take(line + nameLength + 1, lineLength - nameLength - 1);
  }
}

void TrimBlanks(const unsigned char*& text, size_t& length) {
  while (length > 0 && IsBlank(text[0])) {
    ++text;
    --length;
  }
  while (length > 0 && IsBlank(text[length - 1])) --length;
}

}  // namespace

// Gathers the values of all matching headers and continuation lines into one verdict. `length`
// stays 0 unless the result is kFound. Two headers with "12" agree and give 12; "12" and "13", or
// the single value "12, 12", give kInvalid.
LengthHeader FindContentLength(const unsigned char* headers, size_t headerLength, uint64_t& length) {
  length = 0;
  if (headers == nullptr) return LengthHeader::kNone;
  bool found = false;
  bool valid = true;
  uint64_t value = 0;
  ForEachHeaderValue(headers, headerLength, "content-length", [&](const unsigned char* text, size_t size) {
    TrimBlanks(text, size);
    if (size == 0 && found) return;  // an empty continuation line
    uint64_t read = 0;
    // Eighteen decimal digits always fit in 64 bits, so the sum below cannot overflow for a value
    // that is accepted. Leading zeros count towards the limit.
    if (size == 0 || size > 18) valid = false;
    for (size_t i = 0; i < size && valid; ++i) {
      if (text[i] < '0' || text[i] > '9') valid = false;
      read = read * 10 + (text[i] - '0');
    }
    // `valid` is never set back to true, so a later good value cannot hide an earlier bad one.
    if (found && read != value) valid = false;
    found = true;
    value = read;
  });
  if (!found) return LengthHeader::kNone;
  if (!valid) return LengthHeader::kInvalid;
  length = value;
  return LengthHeader::kFound;
}

bool HasContentEncoding(const unsigned char* headers, size_t headerLength) {
  if (headers == nullptr) return false;
  bool encoded = false;
  ForEachHeaderValue(headers, headerLength, "content-encoding", [&](const unsigned char* text, size_t size) {
    TrimBlanks(text, size);
    // The value is compared as a whole, so a list such as "identity, identity" also counts as an
    // encoding.
    if (size > 0 && !EqualsNoCase(text, size, "identity")) encoded = true;
  });
  return encoded;
}

bool FindHeaderEnd(const unsigned char* data, size_t length, size_t& headerLength) {
  headerLength = 0;
  if (data == nullptr) return false;
  static const unsigned char kEmptyLine[4] = {'\r', '\n', '\r', '\n'};
  // Written as `i + 4 <= length` because `length - 4` would wrap around for data shorter than four
  // bytes.
  for (size_t i = 0; i + 4 <= length && data[i] != 0; ++i) {
    if (data[i] == '\r' && memcmp(data + i, kEmptyLine, 4) == 0) {
      headerLength = i + 4;
      return true;
    }
  }
  return false;
}

bool IsChunkedTransfer(const unsigned char* headers, size_t headerLength) {
  if (headers == nullptr) return false;
  // Both variables outlive the single calls, so codings spread over several headers or folded
  // lines act as one list. "gzip, chunked" is chunked; "chunked, gzip" is not.
  const unsigned char* lastCoding = nullptr;
  size_t lastCodingLength = 0;
  // Folded continuation lines still belong to the header above them.
  ForEachHeaderValue(headers, headerLength, "transfer-encoding",
                     [&](const unsigned char* value, size_t length) {
                       TakeCodings(value, length, lastCoding, lastCodingLength);
                     });
  return lastCoding != nullptr && EqualsNoCase(lastCoding, lastCodingLength, "chunked");
}

// Alternates between reading a size line and moving that many bytes down, until a zero size leads
// to the trailer. For "5\r\nhello\r\n0\r\n\r\n" the data starts at 3, five bytes move to 0, the
// next size line is read at 10, and the trailer check at 13 finds the empty line, giving kComplete
// with decodedLength 5.
ChunkedResult DecodeChunkedBody(unsigned char* body, size_t length, size_t& decodedLength) {
  decodedLength = 0;
  if (body == nullptr) return length == 0 ? ChunkedResult::kTruncated : ChunkedResult::kMalformed;

  // Decoded bytes are moved down to `out`; the framing in front of each chunk keeps
  // `out` behind `in`, so the move never overwrites data still to be read.
  size_t in = 0;
  size_t out = 0;
  for (;;) {
    // chunk-size: hexadecimal digits.
    size_t size = 0;
    size_t digits = 0;
    for (; in < length; ++in, ++digits) {
      const int value = HexValue(body[in]);
      if (value < 0) break;
      // Tested before the shift, since a larger value would lose its top four bits and pass for a
      // small chunk. "1a" goes 1, then 1 * 16 + 10 = 26.
      if (size > (SIZE_MAX >> 4)) return ChunkedResult::kMalformed;
      size = (size << 4) | static_cast<size_t>(value);
    }
    // This comes before the digit check because data ending here, even with no digit read, is cut
    // short rather than wrong.
    if (in == length) return ChunkedResult::kTruncated;
    if (digits == 0) return ChunkedResult::kMalformed;

    // Optional blanks and chunk extensions, which carry nothing we use.
    while (in < length && IsBlank(body[in])) ++in;
    if (in < length && body[in] == ';') {
      while (in < length && body[in] != '\r' && body[in] != '\n') ++in;
    }
    LineEnd end = ExpectCrLf(body, length, in);
    if (end == LineEnd::kShort) return ChunkedResult::kTruncated;
    if (end == LineEnd::kWrong) return ChunkedResult::kMalformed;
    in += 2;

    if (size == 0) break;

    const size_t available = length - in;
    // Comparing with what is left avoids computing `in + size`, which could overflow for a huge
    // announced size.
    if (size > available) {
      memmove(body + out, body + in, available);
      decodedLength = out + available;
      return ChunkedResult::kTruncated;
    }
    // Source and target may overlap when the chunk is longer than the framing removed so far,
    // hence memmove.
    memmove(body + out, body + in, size);
    out += size;
    in += size;
    // Updated before the CRLF after the chunk is checked, so the early returns below still report
    // this chunk's bytes.
    decodedLength = out;

    end = ExpectCrLf(body, length, in);
    if (end == LineEnd::kShort) return ChunkedResult::kTruncated;
    if (end == LineEnd::kWrong) return ChunkedResult::kMalformed;
    in += 2;
  }

  // Trailer fields, each "name: value" CRLF, then the empty line.
  for (;;) {
    if (in >= length) return ChunkedResult::kTruncated;
    if (body[in] == '\r') {
      const LineEnd end = ExpectCrLf(body, length, in);
      if (end == LineEnd::kShort) return ChunkedResult::kTruncated;
      if (end == LineEnd::kWrong) return ChunkedResult::kMalformed;
      return ChunkedResult::kComplete;
    }
    size_t lineEnd = in;
    bool colon = false;
    while (lineEnd < length && body[lineEnd] != '\r' && body[lineEnd] != '\n') {
      // A colon counts only after at least one name character, so a line starting with ":" needs a
      // later colon to pass.
      if (body[lineEnd] == ':' && lineEnd > in) colon = true;
      ++lineEnd;
    }
    const LineEnd end = ExpectCrLf(body, length, lineEnd);
    // An unfinished line is reported as cut short even without a colon, as the colon might still
    // have been on its way.
    if (end == LineEnd::kShort) return ChunkedResult::kTruncated;
    if (end == LineEnd::kWrong || !colon) return ChunkedResult::kMalformed;
    in = lineEnd + 2;
  }
}

}  // namespace patchling
