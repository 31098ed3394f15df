/*
 * Checks how a raw HTTP response is taken apart. FindHeaderEnd gives the length of the headers,
 * the header readers look for chunked transfer, a content length and a content encoding within
 * such a range, and DecodeChunkedBody removes the chunk framing from a body in the same memory.
 * All of them work on a pointer and a length. The tables pair well-formed input with cut,
 * contradictory and broken input, because a cut chunked body has to be told apart from a malformed
 * one.
 */
#include "updater/transfer/HttpResponse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace patchling;

namespace {

// Gives a view into the string without copying, so the string must outlive the call and stay
// unchanged. The length is passed separately because the data may hold zero bytes.
const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

TEST(HttpResponseTest, FindsTheFirstEmptyLine) {
  struct Case {
    std::string response;
    bool found;
    // Counts the empty line itself: 17 bytes of status line, 6 of "A: b" with its CR LF and 2 of
    // the empty line give 25, the offset where the body starts.
    size_t headerLength;
  };
  // Two cases pass their length to std::string, since building it from the literal alone would
  // stop at the embedded zero byte.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody", true, 25},
      {"HTTP/1.1 200 OK\r\n\r\n", true, 19},  // headers only: empty body
      {"\r\n\r\n", true, 4},
      {"HTTP/1.1 200 OK\r\n\r\nx\r\n\r\ny", true, 19},  // the first one counts
      {"HTTP/1.1 200 OK\r\nA: b\r\n", false, 0},     // no empty line
      {"HTTP/1.1 200 OK\n\nbody", false, 0},          // bare line feeds do not count
      {"HTTP/1.1 200 OK\r\n\r", false, 0},
      {"", false, 0},
      // Read as text: a zero byte in the headers ends the search.
      {std::string("HTTP/1.1 200 OK\r\nA: \0\r\n\r\nbody", 29), false, 0},
      {std::string("HTTP/1.1 200 OK\r\n\r\n\0body", 24), true, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.response);
    // A value that no case expects, so a search that finds nothing has to set the length to 0
    // itself.
    size_t headerLength = 99;
    EXPECT_EQ(c.found, FindHeaderEnd(Bytes(c.response), c.response.size(), headerLength));
    EXPECT_EQ(c.headerLength, headerLength);
  }
  // The length bounds the search even without a zero byte after the data.
  const std::string text = "HTTP/1.1 200 OK\r\n\r\n";
  size_t headerLength = 0;
  // The missing line feed still stands in memory right behind the given length. Finding it would
  // mean that the search had read past its bound.
  EXPECT_FALSE(FindHeaderEnd(Bytes(text), text.size() - 1, headerLength));
  EXPECT_FALSE(FindHeaderEnd(nullptr, 0, headerLength));
}

TEST(HttpResponseTest, RecognisesChunkedTransfer) {
  struct Case {
    const char* headers;
    bool chunked;
  };
  // Names and codings match in any case, and repeated or folded headers act as one list whose last
  // coding decides. "gzip, chunked" is therefore chunked and "chunked, gzip" is not.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\ntransfer-encoding:CHUNKED\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: \t Chunked \t\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked,\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip,\r\n chunked\r\n\r\n", true},  // folded
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", true},
      // Only a final "chunked" frames the body.
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunkedx\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nX-Transfer-Encoding: chunked\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nX-Note: Transfer-Encoding: chunked\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", false},
      {"Transfer-Encoding: chunked\r\n\r\n", false},  // that is the status line
      {"HTTP/1.1 200 OK\r\n\r\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    const std::string headers(c.headers);
    EXPECT_EQ(c.chunked, IsChunkedTransfer(Bytes(headers), headers.size()));
  }
  // Only the headers count, not a body that happens to look like one.
  const std::string response = "HTTP/1.1 200 OK\r\n\r\nTransfer-Encoding: chunked\r\n\r\n";
  // 19 is the length of the status line and the empty line, so the matching text starts just
  // behind the range.
  EXPECT_FALSE(IsChunkedTransfer(Bytes(response), 19));
}

struct ChunkedCase {
  const char* name;
  std::string framed;
  // kTruncated means that the input ended where further bytes could still have completed it,
  // kMalformed that a byte already present breaks the format. "5\r" is cut, "5\rx" is malformed.
  ChunkedResult result;
  std::string decoded;  // what stands at the start of the area afterwards
};

TEST(HttpResponseTest, DecodesChunkedBodies) {
  // Failing cases keep the data decoded up to that point: "2\r\nab\r\n4\r\ncd" leaves "abcd", the
  // first chunk and half of the second. The overflowing size has 20 hex digits, while 64 bits hold
  // 16.
  const ChunkedCase cases[] = {
      {"one chunk", "5\r\nhello\r\n0\r\n\r\n", ChunkedResult::kComplete, "hello"},
      {"several chunks", "3\r\nabc\r\n1\r\nd\r\nA\r\n0123456789\r\n0\r\n\r\n",
       ChunkedResult::kComplete, "abcd0123456789"},
      {"hex digits either case", "a\r\n0123456789\r\nB\r\nabcdefghijk\r\n0\r\n\r\n",
       ChunkedResult::kComplete, "0123456789abcdefghijk"},
      {"leading zeros", "0005\r\nhello\r\n000\r\n\r\n", ChunkedResult::kComplete, "hello"},
      {"empty body", "0\r\n\r\n", ChunkedResult::kComplete, ""},
      {"extensions", "5;name=value\r\nhello\r\n0;last\r\n\r\n", ChunkedResult::kComplete, "hello"},
      {"blanks before extension", "5 ;x=\"a b\"\r\nhello\r\n0\r\n\r\n", ChunkedResult::kComplete,
       "hello"},
      {"trailers", "5\r\nhello\r\n0\r\nExpires: never\r\nX-A: b\r\n\r\n", ChunkedResult::kComplete,
       "hello"},
      {"data holding CRLF", "4\r\n\r\n\r\n\r\n0\r\n\r\n", ChunkedResult::kComplete, "\r\n\r\n"},
      {"data holding zero bytes", std::string("3\r\na\0b\r\n0\r\n\r\n", 13), ChunkedResult::kComplete,
       std::string("a\0b", 3)},
      {"bytes after the end are ignored", "2\r\nhi\r\n0\r\n\r\ngarbage", ChunkedResult::kComplete, "hi"},

      {"empty", "", ChunkedResult::kTruncated, ""},
      {"cut in size", "1", ChunkedResult::kTruncated, ""},
      {"cut before LF", "5\r", ChunkedResult::kTruncated, ""},
      {"cut in data", "5\r\nhel", ChunkedResult::kTruncated, "hel"},
      {"cut after data", "5\r\nhello", ChunkedResult::kTruncated, "hello"},
      {"cut after data CR", "5\r\nhello\r", ChunkedResult::kTruncated, "hello"},
      {"cut in second chunk", "2\r\nab\r\n4\r\ncd", ChunkedResult::kTruncated, "abcd"},
      {"no last chunk", "2\r\nab\r\n", ChunkedResult::kTruncated, "ab"},
      {"no final empty line", "2\r\nab\r\n0\r\n", ChunkedResult::kTruncated, "ab"},
      {"final line cut", "2\r\nab\r\n0\r\n\r", ChunkedResult::kTruncated, "ab"},
      {"cut in trailer", "2\r\nab\r\n0\r\nX-A: b", ChunkedResult::kTruncated, "ab"},
      {"cut in extension", "2;abc", ChunkedResult::kTruncated, ""},

      {"no size", "\r\nhello\r\n0\r\n\r\n", ChunkedResult::kMalformed, ""},
      {"not hex", "g\r\nhello\r\n0\r\n\r\n", ChunkedResult::kMalformed, ""},
      {"sign", "-5\r\nhello\r\n0\r\n\r\n", ChunkedResult::kMalformed, ""},
      {"0x prefix", "0x5\r\nhello\r\n0\r\n\r\n", ChunkedResult::kMalformed, ""},
      {"bare LF after size", "5\nhello\r\n0\r\n\r\n", ChunkedResult::kMalformed, ""},
      {"CR without LF", "5\rxhello\r\n0\r\n\r\n", ChunkedResult::kMalformed, ""},
      {"data longer than size", "3\r\nhello\r\n0\r\n\r\n", ChunkedResult::kMalformed, "hel"},
      {"no CRLF after data", "5\r\nhelloX\r\n0\r\n\r\n", ChunkedResult::kMalformed, "hello"},
      {"LF only after data", "5\r\nhello\n0\r\n\r\n", ChunkedResult::kMalformed, "hello"},
      {"size overflows", "10000000000000000000\r\nx\r\n0\r\n\r\n", ChunkedResult::kMalformed, ""},
      {"trailer without colon", "1\r\na\r\n0\r\nnonsense\r\n\r\n", ChunkedResult::kMalformed, "a"},
      {"trailer with empty name", "1\r\na\r\n0\r\n: v\r\n\r\n", ChunkedResult::kMalformed, "a"},
      {"final line bare LF", "1\r\na\r\n0\r\n\n", ChunkedResult::kMalformed, "a"},
  };
  for (const ChunkedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Decoded in a heap copy of exactly the framed size so ASan sees any overrun.
    std::vector<unsigned char> area(c.framed.begin(), c.framed.end());
    // An arbitrary start value, so the decoder must set the length in every case, also for empty
    // input.
    size_t decodedLength = 12345;
    EXPECT_EQ(c.result, DecodeChunkedBody(area.data(), area.size(), decodedLength));
    // This has to stop the test on a mismatch, because the next line uses the length as an end
    // position in the vector and a wrong one could run past it.
    ASSERT_EQ(c.decoded.size(), decodedLength);
    EXPECT_EQ(c.decoded, std::string(area.begin(), area.begin() + static_cast<long>(decodedLength)));
  }
}

// Each chunk moves left by the framing before it: the first by the 5 bytes of "3FF\r\n", the
// second by 12, as a CR LF and another size line are added. Moving 1024 bytes by 12 makes source
// and target overlap, which the decoder must cope with.
TEST(HttpResponseTest, DecodesLargeChunksInPlace) {
  // Chunk sizes around the client's 1,024-byte accounting unit and beyond.
  std::string body;
  std::string framed;
  const size_t sizes[] = {1023, 1024, 1025, 70000, 1};
  char sizeLine[32];
  for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
    std::string piece(sizes[i], '\0');
    // The pattern repeats after 256 bytes and starts 7 higher in each chunk, so shifted or swapped
    // data shows up. The long chunks contain every byte value, including CR, LF and zero, and can
    // only be decoded by their size.
    for (size_t j = 0; j < piece.size(); ++j) piece[j] = static_cast<char>((i * 7 + j * 13) & 0xFF);
    // Writes the size in hex without a prefix, 1023 as "3FF" and 70000 as "11170".
    snprintf(sizeLine, sizeof(sizeLine), "%zX\r\n", piece.size());
    framed += sizeLine + piece + "\r\n";
    // Collects the same data without framing as the expected result.
    body += piece;
  }
  // The chunk of size zero and the empty line after it end the body. Without them the result would
  // be kTruncated.
  framed += "0\r\n\r\n";
  std::vector<unsigned char> area(framed.begin(), framed.end());
  size_t decodedLength = 0;
  ASSERT_EQ(ChunkedResult::kComplete, DecodeChunkedBody(area.data(), area.size(), decodedLength));
  ASSERT_EQ(body.size(), decodedLength);
  EXPECT_EQ(body, std::string(area.begin(), area.begin() + static_cast<long>(decodedLength)));
}

// Two headers that agree count as one length, but a list such as "5, 5" is refused even though its
// values agree. 3000000000 shows that lengths beyond a signed 32-bit number are kept whole.
TEST(HttpResponseTest, ContentLengthIsReadStrictly) {
  const struct {
    const char* headers;
    // kNone and kInvalid stay apart so that a caller can tell a response without a length from one
    // whose length is unusable.
    LengthHeader result;
    uint64_t length;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n", LengthHeader::kFound, 1234},
      {"HTTP/1.1 200 OK\r\ncontent-length:0\r\n\r\n", LengthHeader::kFound, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length:  7 \r\nContent-Length: 7\r\n\r\n", LengthHeader::kFound, 7},
      {"HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\n", LengthHeader::kFound, 3000000000ull},
      {"HTTP/1.0 200 OK\r\nServer: x\r\n\r\n", LengthHeader::kNone, 0},
      // The status line is no header.
      {"Content-Length: 5\r\n\r\n", LengthHeader::kNone, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 7\r\nContent-Length: 8\r\n\r\n", LengthHeader::kInvalid, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", LengthHeader::kInvalid, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", LengthHeader::kInvalid, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\n", LengthHeader::kInvalid, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", LengthHeader::kInvalid, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 1234567890123456789012\r\n\r\n", LengthHeader::kInvalid, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.headers);
    uint64_t length = 99;
    EXPECT_EQ(FindContentLength(bytes, std::strlen(c.headers), length), c.result);
    // The length is compared only when one was found. For the other results the table's 0 is a
    // filler, and the test promises nothing about the output.
    if (c.result == LengthHeader::kFound) {
      EXPECT_EQ(length, c.length);
    }
  }
}

// An empty value counts as no encoding, and Transfer-Encoding is a different header that must not
// be mistaken for this one.
TEST(HttpResponseTest, AContentEncodingOtherThanIdentityIsSeen) {
  const struct {
    const char* headers;
    bool encoded;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\ncontent-encoding:deflate\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: \r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nX-Content-Encoding: gzip\r\n\r\n", false},
  };
  // No trace is set in this loop, so the headers are added to the failure message to name the
  // case.
  for (const auto& c : cases) {
    EXPECT_EQ(HasContentEncoding(reinterpret_cast<const unsigned char*>(c.headers), std::strlen(c.headers)),
              c.encoded)
        << c.headers;
  }
}

}  // namespace
