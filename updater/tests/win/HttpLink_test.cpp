/*
 * Drives HttpLink against a loopback HTTP server inside the test process and checks the bytes
 * sent, the body returned, the running byte counter and how a transfer is paused, stopped or
 * broken off. A test first gives the server a canned response for a path, then calls Connect and
 * Get, mostly through Fetch, and compares the result with what was served. Where the test must act
 * while Get is blocked, Get runs on a second thread and the server's gate or delays fix how far it
 * has come. Counter and control word are atomics shared by both threads.
 */
#include "updater/transfer/HttpLink.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testing/support/LoopbackServer_win.h"
#include "updater/tests/win/TestSupport.h"

using namespace patchling;

using testsupport::LoopbackServer;
using testsupport::LoopbackResponse;
using testsupport::HttpOk;
using testsupport::HttpChunked;

namespace {

// Polls cond every millisecond for at most timeoutMs.
template <class Condition>
bool WaitFor(Condition cond, unsigned timeoutMs) {
  // The unsigned subtraction stays right when the tick count wraps to zero during the wait. The
  // condition is tested before the clock, so it is evaluated at least once even with a timeout of
  // 0.
  const DWORD start = GetTickCount();
  while (!cond()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(1);
  }
  return true;
}

// A null body becomes an empty string, so a failed transfer shows up as a text mismatch and not as
// a crash. The explicit length keeps zero bytes inside the body.
std::string BodyText(const unsigned char* body, int32_t length) {
  return body == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(body), length);
}

// Reads two bytes beyond the stated length, so the body must not be null; callers assert that
// first. With length 0 it checks the first two bytes at the pointer.
bool FollowedByTwoZeros(const unsigned char* body, int32_t length) {
  return body[length] == 0 && body[length + 1] == 0;
}

// The whole request, byte for byte: header order, spacing and the port in the Host line all count,
// because the result is compared for equality with what the server received.
std::string ExpectedRequest(const std::string& path, uint16_t port) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nAccept: */*\r\nConnection: Close\r\n\r\n";
}

// Runs link.Get on a thread of its own, as the updater's worker does.
class AsyncGet {
 public:
  // The thread keeps references to the link, the counter and the control word, so all three must
  // outlive this object. The test thread may change the control word or interrupt the link while
  // Get runs.
  AsyncGet(HttpLink& link, std::atomic<int32_t>& counter, std::atomic<int32_t>& control)
      : thread_([this, &link, &counter, &control] {
          result_ = link.Get(counter, length_, control);
          // Stored last: a thread that sees done_ as true also sees the finished result_ and
          // length_, which are plain fields without a lock.
          done_.store(true);
        }) {}
  // Leaving the scope blocks until Get has returned, so a test must have lifted a hold, opened the
  // gate or interrupted the link by then.
  ~AsyncGet() { thread_.join(); }

  bool WaitDone(unsigned timeoutMs) {
    return WaitFor([this] { return done_.load(); }, timeoutMs);
  }
  bool Done() const { return done_.load(); }
  // Result and Length may be read only after WaitDone or Done has returned true; before that the
  // worker may still be writing them.
  const unsigned char* Result() const { return result_; }
  int32_t Length() const { return length_; }

 private:
  std::atomic<bool> done_{false};
  const unsigned char* result_ = nullptr;
  int32_t length_ = -1;
  // Declared last because members are initialised in this order: the thread starts at once and
  // writes to the three fields above, which must already hold their initial values.
  std::thread thread_;
};

// A loopback port on which nothing listens.
uint16_t ClosedPort() {
  // Binding to port 0 makes the system pick a free port and getsockname tells which one. As listen
  // is not called and the socket is closed again, a connection to that port is refused. Winsock
  // must have been started before.
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(s);
  return ntohs(address.sin_port);
}

// Holds the server and the three values that go in and out of Get. GoogleTest builds a new fixture
// for each test, so routes, request count and control word do not carry over from one test to the
// next.
class HttpLinkTest : public testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a server
  // that did not start.
  void SetUp() override { ASSERT_TRUE(server_.Running()); }

  // Connect and Get with fresh counters; counter starts at counterStart.
  const unsigned char* Fetch(HttpLink& link, const std::string& path, int32_t counterStart = 0) {
    counter_.store(counterStart);
    // A length of -1 cannot come from a transfer, so a Get that leaves the length unset is
    // noticed. The control word is not reset here; it keeps what the test stored.
    length_ = -1;
    if (!link.Connect(server_.Url(path).c_str())) {
      // Many tests expect null from Get. Recording a failure here keeps a Connect that went wrong
      // from passing as that expected null.
      ADD_FAILURE() << "Connect failed for " << path;
      return nullptr;
    }
    return link.Get(counter_, length_, control_);
  }

  LoopbackServer server_;
  std::atomic<int32_t> counter_{0};
  std::atomic<int32_t> control_{kControlRun};
  int32_t length_ = -1;
};

TEST_F(HttpLinkTest, SendsTheExactRequest) {
  struct Case {
    const char* addressPath;  // as written in the address
    const char* wirePath;     // as the server must see it
  };
  // Lower-case .dll and .exe get .zip appended, while .DLL and .php stay as they are. A space is
  // sent as %20, and an address that ends after the port asks for the root path.
  const Case cases[] = {
      {"/patchling/dvd/Program Files/x.dll", "/patchling/dvd/Program%20Files/x.dll.zip"},
      {"/patchling/dvd.php", "/patchling/dvd.php"},
      {"/patchling/dvd/X.DLL", "/patchling/dvd/X.DLL"},
      {"/patchling/rsm/Patchling.exe", "/patchling/rsm/Patchling.exe.zip"},
      {"", "/"},  // no path after the host
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addressPath);
    // The route is set for the wire path, and the body repeats that path, so a request for a
    // wrongly converted path cannot bring back the expected text.
    server_.Route(c.wirePath, LoopbackResponse::Fixed(HttpOk(std::string("body of ") + c.wirePath)));
    HttpLink link;
    const unsigned char* body = Fetch(link, c.addressPath);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(std::string("body of ") + c.wirePath, BodyText(body, length_));
    EXPECT_EQ(ExpectedRequest(c.wirePath, server_.Port()), server_.LastRequest());
  }
  // One request for each of the five cases; the count has to be taken before the next transfer
  // adds to it.
  EXPECT_EQ(5, server_.RequestCount());

  // The scheme is recognised in any case; the port is the one written in the address.
  server_.Route("/a", LoopbackResponse::Fixed(HttpOk("A")));
  HttpLink link;
  ASSERT_TRUE(link.Connect(("HTTP://127.0.0.1:" + std::to_string(server_.Port()) + "/a").c_str()));
  EXPECT_EQ(server_.Port(), link.Address().port);
  ASSERT_NE(nullptr, link.Get(counter_, length_, control_));
  EXPECT_EQ(ExpectedRequest("/a", server_.Port()), server_.LastRequest());
}

TEST_F(HttpLinkTest, ReturnsTheBodyAndCountsIt) {
  const std::string body = "[update]\r\nfile=x.dll\r\n";
  server_.Route("/m", LoopbackResponse::Fixed(HttpOk(body)));
  HttpLink link;
  // Starting at 500 shows that Get adds to the counter and does not overwrite it. The body has 22
  // bytes, so the counter must end at 522.
  const unsigned char* got = Fetch(link, "/m", 500);
  ASSERT_NE(nullptr, got);
  EXPECT_EQ(static_cast<int32_t>(body.size()), length_);
  EXPECT_EQ(body, BodyText(got, length_));
  EXPECT_TRUE(FollowedByTwoZeros(got, length_));
  // Header bytes were counted while they arrived and taken off at the end.
  EXPECT_EQ(500 + length_, counter_.load());
  EXPECT_EQ(got, link.Body());
  EXPECT_EQ(length_, link.BodyLength());
  const std::vector<unsigned char>& raw = link.ResponseBuffer();
  ASSERT_GE(raw.size(), body.size() + 2);
  EXPECT_EQ(0, memcmp(raw.data(), "HTTP/1.1 200 OK\r\n", 17));
  // The body is not a copy: it points into the response buffer, which holds the headers, the body
  // and the two closing zero bytes. Counting back two zeros and the body size from the end must
  // therefore give the same address.
  EXPECT_EQ(raw.data() + raw.size() - 2 - body.size(), got);

  // The status is not looked at: an error page is a body like any other.
  HttpLink other;
  // No route was set for this path, so the server answers with its own error page.
  const unsigned char* page = Fetch(other, "/missing");
  ASSERT_NE(nullptr, page);
  EXPECT_EQ("Not Found", BodyText(page, length_));
}

TEST_F(HttpLinkTest, HeadersOnlyGiveAnEmptyBody) {
  server_.Route("/empty", LoopbackResponse::Fixed("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  HttpLink link;
  // The counter starts at 7 and must come back to 7, because the headers are the only bytes
  // received and are taken off again. An empty body is still a non-null pointer, which sets it
  // apart from a failure.
  const unsigned char* got = Fetch(link, "/empty", 7);
  ASSERT_NE(nullptr, got);
  EXPECT_EQ(0, length_);
  EXPECT_TRUE(FollowedByTwoZeros(got, 0));
  EXPECT_EQ(7, counter_.load());
}

TEST_F(HttpLinkTest, ResponsesWithoutAnEmptyLineGiveNone) {
  // The five body bytes follow the Content-Length line directly, so no blank line marks the end of
  // the headers. All 41 bytes have arrived, yet there is no body to return.
  const std::string noEmptyLine = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nhello";
  server_.Route("/cut", LoopbackResponse::Fixed(noEmptyLine));
  server_.Route("/nothing", LoopbackResponse::Fixed(""));
  // The empty line after a zero byte is not found, as in a text search.
  server_.Route("/zero", LoopbackResponse::Fixed(std::string("HTTP/1.1 200 OK\r\nX: \0\r\n\r\nhi", 27)));

  // One link serves all three fetches: a Get that failed does not prevent the next Connect.
  HttpLink link;
  EXPECT_EQ(nullptr, Fetch(link, "/cut"));
  // What arrived stays counted.
  EXPECT_EQ(static_cast<int32_t>(noEmptyLine.size()), length_);
  EXPECT_EQ(length_, counter_.load());
  EXPECT_EQ(nullptr, link.Body());

  EXPECT_EQ(nullptr, Fetch(link, "/nothing"));
  EXPECT_EQ(0, length_);
  // The response is built with an explicit length of 27, since a plain C string would end at the
  // zero byte and the blank line after it would not be sent at all.
  EXPECT_EQ(nullptr, Fetch(link, "/zero"));
}

TEST_F(HttpLinkTest, ResetMidBodyUsesWhatArrivedOnlyWithoutALength) {
  const std::string body = PatternBytes(10000, 1);
  // Without a length, the end of the connection is the end of the body.
  const std::string unframed = "HTTP/1.0 200 OK\r\nServer: test\r\n\r\n" + body;
  LoopbackResponse reset = LoopbackResponse::Fixed(unframed);
  // resetAfter counts from the first byte of the response, so the header size is added to the
  // wanted 3000 body bytes. The headers here are 33 bytes long, which puts the reset after byte
  // 3033.
  reset.resetAfter = unframed.size() - body.size() + 3000;
  // The pause matters because a reset can make the receiving side drop data that it holds but the
  // client has not yet read.
  reset.resetDelayMs = 300;  // the client has read all of it by then
  server_.Route("/reset", reset);

  HttpLink link;
  const unsigned char* got = Fetch(link, "/reset");
  ASSERT_NE(nullptr, got);
  EXPECT_EQ(3000, length_);
  EXPECT_EQ(body.substr(0, 3000), BodyText(got, length_));
  EXPECT_EQ(3000, counter_.load());

  // With a length, a body cut short is a failed transfer: a manifest cut after some
  // of its sections must not pass for the whole offer.
  const std::string framed = HttpOk(body);
  LoopbackResponse cut = LoopbackResponse::Fixed(framed);
  // The cut falls after the same 3000 body bytes as above, so the length header is what turns a
  // usable body into a failed transfer.
  cut.resetAfter = framed.size() - body.size() + 3000;
  cut.resetDelayMs = 300;
  server_.Route("/cut", cut);
  HttpLink second;
  EXPECT_EQ(nullptr, Fetch(second, "/cut"));
}

TEST_F(HttpLinkTest, TheLengthEndsTheBodyAndForeignEncodingsFail) {
  const std::string body = "0123456789";
  // The responses are spelled out by hand so that their headers can contradict the ten-byte body:
  // lengths of 4 and 11, two that disagree, and a header block of over 66000 bytes against a bound
  // of 65536.
  const struct {
    const char* what;
    std::string response;
    const char* expected;  // nullptr: the transfer fails
  } cases[] = {
      {"bytes after the length", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n" + body, "0123"},
      {"a body shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n" + body, nullptr},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 9\r\n\r\n" + body, nullptr},
      {"gzip not asked for", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + body, nullptr},
      {"headers over 64 KiB", "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(66000, 'p') + "\r\n\r\n" + body, nullptr},
      {"identity is no encoding", "HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\n\r\n" + body,
       "0123456789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Route("/case", LoopbackResponse::Fixed(c.response));
    HttpLink link;
    const unsigned char* got = Fetch(link, "/case");
    if (!c.expected) {
      EXPECT_EQ(nullptr, got);
      continue;
    }
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(std::string(c.expected), BodyText(got, length_));
    // In the first case ten bytes follow the headers but the length is 4, so the counter must end
    // at 4: what lies beyond the stated length is not counted.
    EXPECT_EQ(static_cast<int32_t>(std::strlen(c.expected)), counter_.load());
    EXPECT_TRUE(FollowedByTwoZeros(got, length_));
  }
}

TEST_F(HttpLinkTest, AStalledServerEndsTheTransfer) {
  LoopbackResponse stall = LoopbackResponse::Fixed(HttpOk(std::string(5000, 's')));
  stall.gateAfter = 2000;  // the rest never comes while the gate stays shut
  server_.Route("/stall", stall);
  HttpLink link;
  // Replaces the 60-second timeout for this link, so the silence after byte 2000 is given up after
  // 400 ms.
  link.SetStallTimeoutForTesting(400);
  const DWORD start = GetTickCount();
  EXPECT_EQ(nullptr, Fetch(link, "/stall"));
  const DWORD took = GetTickCount() - start;
  // The lower bound leaves 50 ms of slack because GetTickCount moves in steps of roughly 10 to 16
  // ms. The upper bound lies far below 60 seconds, so it also proves that the shortened timeout
  // was the one in force.
  EXPECT_GE(took, 350u);
  EXPECT_LT(took, 5000u);
  // Lets the server go past its gate before the fixture is torn down.
  server_.OpenGate();
  EXPECT_EQ(HttpLink::kStallTimeoutMs, 60000u);
}

TEST_F(HttpLinkTest, DribbledAndLargeResponsesArriveWhole) {
  struct Case {
    const char* path;
    size_t bodySize;
    size_t pieceSize;
    unsigned pieceDelayMs;
    uint32_t expectedSize;  // size hint given to the link
  };
  // Seven-byte pieces spread the headers over many reads; the delays and the pieces of 100 KiB
  // plus 3 make reads end at odd places. The extra 17 bytes keep the large bodies from being a
  // whole number of chunks, so the last read is a partial one. One large body is fetched both with
  // and without a size hint, and the outcome must be the same.
  const Case cases[] = {
      {"/dribble", 3000, 7, 0, 0},
      {"/slow", 2500, 600, 20, 0},
      {"/big", 3 * 1024 * 1024 + 17, 0, 0, 0},
      {"/hinted", 3 * 1024 * 1024 + 17, 0, 0, 3 * 1024 * 1024 + 17},
      {"/pieces", 700 * 1024, 100 * 1024 + 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string body = PatternBytes(c.bodySize, static_cast<unsigned>(c.bodySize));
    LoopbackResponse response = LoopbackResponse::Fixed(HttpOk(body));
    response.pieceSize = c.pieceSize;
    response.pieceDelayMs = c.pieceDelayMs;
    server_.Route(c.path, response);
    HttpLink link;
    link.SetResponseLimit(HttpLink::kDefaultResponseLimit, c.expectedSize);
    const unsigned char* got = Fetch(link, c.path);
    ASSERT_NE(nullptr, got);
    ASSERT_EQ(static_cast<int32_t>(body.size()), length_);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of body into the log.
    EXPECT_TRUE(BodyText(got, length_) == body);
    EXPECT_TRUE(FollowedByTwoZeros(got, length_));
    EXPECT_EQ(length_, counter_.load());
  }
}

TEST_F(HttpLinkTest, DecodesChunkedBodies) {
  const std::string big = PatternBytes(300 * 1024, 3);
  std::vector<std::string> bigPieces;
  // Cuts 307200 bytes into 43 pieces of 7000 and a last one of 6200, as substr stops at the end of
  // the string.
  for (size_t at = 0; at < big.size(); at += 7000) bigPieces.push_back(big.substr(at, 7000));
  const std::string framedBig = HttpChunked(bigPieces);

  struct Case {
    const char* path;
    std::string response;
    size_t pieceSize;
    bool ok;
    std::string body;
  };
  const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // The good cases cover framing split over one-byte reads, a chunk extension after the size, a
  // trailer line after the last chunk, and header name and value in another case. The bad ones
  // have a size that is not hexadecimal, a chunk of 3 followed by "lo" where a line end is due, a
  // chunk of 6 with only four bytes, and a body without its closing zero chunk.
  const Case cases[] = {
      {"/one", HttpChunked({"@RSM-DVD Update@\r\n"}), 0, true, "@RSM-DVD Update@\r\n"},
      {"/several", HttpChunked({"abc", "d", "efg"}), 0, true, "abcdefg"},
      {"/bytewise", HttpChunked({"hello ", "world"}), 1, true, "hello world"},
      {"/big", framedBig, 0, true, big},
      {"/trailer", head + "5;ext=1\r\nhello\r\n0\r\nX-Sum: 1\r\n\r\n", 0, true, "hello"},
      {"/upper", "HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 0, true,
       "abc"},
      {"/empty", head + "0\r\n\r\n", 0, true, ""},
      {"/bad-size", head + "zz\r\nhello\r\n0\r\n\r\n", 0, false, ""},
      {"/bad-end", head + "3\r\nhello\r\n0\r\n\r\n", 0, false, ""},
      {"/truncated", head + "5\r\nhello\r\n6\r\n wor", 0, false, ""},
      {"/no-last", head + "5\r\nhello\r\n", 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LoopbackResponse response = LoopbackResponse::Fixed(c.response);
    response.pieceSize = c.pieceSize;
    server_.Route(c.path, response);
    HttpLink link;
    const unsigned char* got = Fetch(link, c.path, 1000);
    if (!c.ok) {
      EXPECT_EQ(nullptr, got);
      continue;
    }
    ASSERT_NE(nullptr, got);
    ASSERT_EQ(static_cast<int32_t>(c.body.size()), length_);
    EXPECT_TRUE(BodyText(got, length_) == c.body);
    EXPECT_TRUE(FollowedByTwoZeros(got, length_));
    // The framing is not counted: the counter ends at the body length.
    EXPECT_EQ(1000 + length_, counter_.load());
  }
}

TEST_F(HttpLinkTest, ResponseLimitAbandonsLongerResponses) {
  const std::string body = PatternBytes(5000, 5);
  const std::string response = HttpOk(body);
  server_.Route("/file", LoopbackResponse::Fixed(response));
  // The limit is measured against the whole response, headers included, not against the 5000 bytes
  // of body.
  const uint32_t size = static_cast<uint32_t>(response.size());

  HttpLink link;
  link.SetResponseLimit(size);
  ASSERT_NE(nullptr, Fetch(link, "/file"));
  EXPECT_EQ(5000, length_);

  // The bound is inclusive: a response of exactly the limit passes above, and one byte less makes
  // the same response fail. The limit is set before Fetch and stays in force through Connect.
  link.SetResponseLimit(size - 1);
  EXPECT_EQ(size - 1, link.ResponseLimit());
  EXPECT_EQ(nullptr, Fetch(link, "/file"));
  link.SetResponseLimit(1024);
  EXPECT_EQ(nullptr, Fetch(link, "/file"));

  // The bound counts the framing of a chunked body too.
  server_.Route("/chunked", LoopbackResponse::Fixed(HttpChunked({body})));
  link.SetResponseLimit(size);
  EXPECT_EQ(nullptr, Fetch(link, "/chunked"));

  // Without a limit of its own a link stops at the manifest bound.
  const std::string huge = PatternBytes(HttpLink::kDefaultResponseLimit, 6);
  server_.Route("/huge", LoopbackResponse::Fixed(HttpOk(huge)));
  HttpLink fresh;
  EXPECT_EQ(HttpLink::kDefaultResponseLimit, fresh.ResponseLimit());
  EXPECT_EQ(nullptr, Fetch(fresh, "/huge"));
  server_.Route("/fits", LoopbackResponse::Fixed(HttpOk(huge.substr(0, huge.size() - 100))));
  EXPECT_NE(nullptr, Fetch(fresh, "/fits"));
}

TEST_F(HttpLinkTest, StopOrHoldBeforeSending) {
  server_.Route("/m", LoopbackResponse::Fixed(HttpOk("manifest")));
  HttpLink link;
  ASSERT_TRUE(link.Connect(server_.Url("/m").c_str()));
  control_.store(kControlStop);
  // Get must write 0 even when it ends before sending; the 99 makes an untouched length visible.
  length_ = 99;
  EXPECT_EQ(nullptr, link.Get(counter_, length_, control_));
  EXPECT_EQ(0, length_);
  EXPECT_EQ(0, counter_.load());

  // Held: nothing is sent until the hold is lifted.
  ASSERT_TRUE(link.Connect(server_.Url("/m").c_str()));
  control_.store(kControlHold);
  AsyncGet get(link, counter_, control_);
  // Nothing signals that a request was not sent, so the test waits a while and then looks. A slow
  // machine can make this check weaker, but it cannot make it fail wrongly.
  Sleep(150);
  EXPECT_FALSE(get.Done());
  // The count is still zero for the whole test, so it also covers the stopped Get above.
  EXPECT_EQ(0, server_.RequestCount());
  control_.store(kControlRun);
  ASSERT_TRUE(get.WaitDone(5000));
  ASSERT_NE(nullptr, get.Result());
  EXPECT_EQ("manifest", BodyText(get.Result(), get.Length()));
  EXPECT_EQ(1, server_.RequestCount());
}

// The server sends exactly one chunk's worth, then waits at its gate, so the test
// knows where the client stands when it changes the control word.
class HttpLinkGateTest : public HttpLinkTest {
 protected:
  void SetUp() override {
    HttpLinkTest::SetUp();
    body_ = PatternBytes(100 * 1024, 9);
    const std::string response = HttpOk(body_);
    // The header size is derived from the response itself, so the expected lengths in the tests
    // stay right if HttpOk writes different headers.
    headers_ = static_cast<int32_t>(response.size() - body_.size());
    LoopbackResponse gated = LoopbackResponse::Fixed(response);
    // The gate counts from the start of the response: the first 1024 bytes are the headers and the
    // beginning of the body.
    gated.gateAfter = HttpLink::kChunkSize;
    server_.Route("/file.dat", gated);
    ASSERT_TRUE(link_.Connect(server_.Url("/file.dat").c_str()));
  }

  // Waits for the exact value, so it suits only points where the client has to rest, at the gate
  // or under a hold. A value that is merely passed through could be missed between two polls.
  bool CounterReaches(int32_t value) {
    return WaitFor([&] { return counter_.load() == value; }, 5000);
  }

  HttpLink link_;
  std::string body_;
  int32_t headers_ = 0;
};

TEST_F(HttpLinkGateTest, HoldPausesBetweenChunks) {
  AsyncGet get(link_, counter_, control_);
  // The first chunk is counted whole, headers included.
  ASSERT_TRUE(CounterReaches(1024));
  // The hold is set while the client waits for its second chunk, before the gate opens. In the
  // opposite order, any number of chunks could arrive before the hold is seen.
  control_.store(kControlHold);
  server_.OpenGate();
  ASSERT_TRUE(CounterReaches(2048));
  Sleep(200);
  // The server is free to send everything now, so a counter that stays at 2048 shows that the
  // client itself has paused.
  EXPECT_EQ(2048, counter_.load());
  EXPECT_FALSE(get.Done());
  control_.store(kControlRun);
  ASSERT_TRUE(get.WaitDone(5000));
  ASSERT_NE(nullptr, get.Result());
  EXPECT_TRUE(BodyText(get.Result(), get.Length()) == body_);
  EXPECT_EQ(static_cast<int32_t>(body_.size()), counter_.load());
}

TEST_F(HttpLinkGateTest, StopDuringTransferReturnsWhatArrived) {
  AsyncGet get(link_, counter_, control_);
  ASSERT_TRUE(CounterReaches(1024));
  // Setting the stop before the gate opens fixes the outcome at two chunks.
  control_.store(kControlStop);
  server_.OpenGate();
  ASSERT_TRUE(get.WaitDone(5000));
  ASSERT_NE(nullptr, get.Result());
  // The chunk under way when the stop came is completed, then the read ends.
  EXPECT_EQ(2048 - headers_, get.Length());
  EXPECT_EQ(body_.substr(0, 2048 - headers_), BodyText(get.Result(), get.Length()));
  EXPECT_EQ(get.Length(), counter_.load());
}

TEST_F(HttpLinkGateTest, StopInsideChunkedBodyReturnsWhatArrived) {
  std::vector<std::string> pieces;
  // Gives 204 pieces of 500 bytes and one of 400. The short pieces make the stop fall in a body
  // with many size lines already behind it.
  for (size_t at = 0; at < body_.size(); at += 500) pieces.push_back(body_.substr(at, 500));
  LoopbackResponse gated = LoopbackResponse::Fixed(HttpChunked(pieces));
  gated.gateAfter = 4 * HttpLink::kChunkSize;
  server_.Route("/chunked", gated);
  // Replaces the connection opened in SetUp, which was made for the other path.
  ASSERT_TRUE(link_.Connect(server_.Url("/chunked").c_str()));
  AsyncGet get(link_, counter_, control_);
  ASSERT_TRUE(CounterReaches(4096));
  control_.store(kControlStop);
  server_.OpenGate();
  ASSERT_TRUE(get.WaitDone(5000));
  ASSERT_NE(nullptr, get.Result());
  // Five raw chunks arrived: the body is what they held without the framing.
  ASSERT_GT(get.Length(), 4000);
  // The upper bound is the five raw chunks, 5 * 1024 = 5120, which headers and framing must
  // reduce. Each 500-byte piece costs at least seven bytes: the size 1f4 and two line ends.
  ASSERT_LT(get.Length(), 5120);
  EXPECT_EQ(body_.substr(0, get.Length()), BodyText(get.Result(), get.Length()));
  EXPECT_EQ(get.Length(), counter_.load());
}

TEST_F(HttpLinkTest, UnreachableServerFailsConnect) {
  HttpLink link;
  // Checked before ClosedPort is called, because that helper makes Winsock calls of its own.
  ASSERT_TRUE(link.SocketsReady());
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/patchling/dvd.php";
  EXPECT_FALSE(link.Connect(closed.c_str()));
  EXPECT_EQ(nullptr, link.Get(counter_, length_, control_));
  // The length was -1 before, so the 0 shows that Get writes it even when there is no connection
  // to read from.
  EXPECT_EQ(0, length_);
  EXPECT_EQ(0, server_.RequestCount());

  // Addresses that must be refused without a crash: empty, null, a port above 65535 and a missing
  // host.
  EXPECT_FALSE(link.Connect(""));
  EXPECT_FALSE(link.Connect(nullptr));
  EXPECT_FALSE(link.Connect("http://127.0.0.1:99999/x"));
  EXPECT_FALSE(link.Connect("http://:80/x"));

  HttpLink never;
  EXPECT_EQ(nullptr, never.Get(counter_, length_, control_));
}

TEST_F(HttpLinkTest, InterruptReleasesABlockedGet) {
  LoopbackResponse silent;
  silent.neverAnswer = true;
  server_.Route("/silent", silent);
  server_.Route("/m", LoopbackResponse::Fixed(HttpOk("manifest")));

  HttpLink link;
  ASSERT_TRUE(link.Connect(server_.Url("/silent").c_str()));
  {
    // The inner scope joins the worker before this thread uses the link again.
    AsyncGet get(link, counter_, control_);
    // Once the server has seen the request, Get has finished sending and can only be waiting for
    // an answer.
    ASSERT_TRUE(server_.WaitForRequests(1, 5000));
    Sleep(100);  // well inside recv by now
    EXPECT_FALSE(get.Done());
    const DWORD start = GetTickCount();
    link.Interrupt();
    ASSERT_TRUE(get.WaitDone(2000));
    // One second is far below the default stall timeout of 60 seconds, so it was the interrupt
    // that ended the wait.
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_EQ(nullptr, get.Result());
  }
  // Until reset, the link refuses to start anything new.
  EXPECT_TRUE(link.Interrupted());
  // This address works, as the fetch after ResetInterrupt shows; the interrupt alone makes Connect
  // refuse it.
  EXPECT_FALSE(link.Connect(server_.Url("/m").c_str()));
  link.ResetInterrupt();
  EXPECT_NE(nullptr, Fetch(link, "/m"));
  EXPECT_EQ("manifest", BodyText(link.Body(), link.BodyLength()));
}

TEST_F(HttpLinkTest, InterruptReleasesAPendingConnect) {
  // A listener whose queue is full drops further connection attempts, so the client
  // keeps waiting for an answer.
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
  ASSERT_EQ(0, listen(listener, 1));
  ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
  std::vector<SOCKET> queued;
  // Four attempts are more than enough to fill a queue of one. The sockets are non-blocking, so
  // connect returns at once and its result is of no interest here.
  for (int i = 0; i < 4; ++i) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    queued.push_back(s);
  }
  Sleep(100);

  HttpLink link;
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
  std::atomic<bool> done{false};
  // Starts as true, so the final check passes only if Connect really returned false.
  std::atomic<bool> connected{true};
  std::thread worker([&] {
    connected.store(link.Connect(url.c_str()));
    done.store(true);
  });
  Sleep(300);
  // The outcome is stored and checked after the join. A fatal assertion here would leave the
  // function with the thread still joinable, and its destructor would then end the whole process.
  const bool waited = !done.load();
  link.Interrupt();
  const bool released = WaitFor([&] { return done.load(); }, 2000);
  for (SOCKET s : queued) closesocket(s);
  closesocket(listener);  // also ends a connect that was not released
  worker.join();
  EXPECT_TRUE(waited);
  EXPECT_TRUE(released);
  EXPECT_FALSE(connected.load());
}

TEST_F(HttpLinkTest, InterruptReleasesAHeldGet) {
  server_.Route("/m", LoopbackResponse::Fixed(HttpOk(PatternBytes(5000, 2))));
  HttpLink link;
  ASSERT_TRUE(link.Connect(server_.Url("/m").c_str()));
  control_.store(kControlHold);
  AsyncGet get(link, counter_, control_);
  Sleep(50);
  // The control word still says hold, so only the interrupt can end this Get.
  link.Interrupt();
  ASSERT_TRUE(get.WaitDone(2000));
  EXPECT_EQ(nullptr, get.Result());
}

TEST_F(HttpLinkTest, InterruptTouchesOnlyItsOwnSocket) {
  server_.Route("/m", LoopbackResponse::Fixed(HttpOk("manifest")));
  LoopbackResponse slow = LoopbackResponse::Fixed(HttpOk(PatternBytes(20000, 4)));
  slow.pieceSize = 2000;
  slow.pieceDelayMs = 10;
  server_.Route("/slow", slow);

  // A closed link's socket handle may be reused by the next one; interrupting the
  // closed link must not reach it.
  HttpLink closed;
  ASSERT_NE(nullptr, Fetch(closed, "/m"));
  closed.CloseLink();
  HttpLink next;
  ASSERT_TRUE(next.Connect(server_.Url("/m").c_str()));
  // The new link is already connected at this point and may have been given the same handle value
  // that the closed one had.
  closed.Interrupt();
  EXPECT_NE(nullptr, next.Get(counter_, length_, control_));

  // Interrupts racing with transfers end those transfers only, never a bystander's.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    HttpLink victim;
    HttpLink bystander;
    std::atomic<int32_t> victimCounter{0};
    std::atomic<int32_t> bystanderCounter{0};
    int32_t bystanderLength = 0;
    ASSERT_TRUE(victim.Connect(server_.Url("/slow").c_str()));
    {
      AsyncGet get(victim, victimCounter, control_);
      // The interrupt comes about 0 to 21 ms after the start, later in each round. The slow
      // response takes some 100 ms, as more than 20000 bytes go out in pieces of 2000 with 10 ms
      // between them, so the interrupt hits the transfer at different stages.
      Sleep(static_cast<DWORD>(round * 3));
      victim.Interrupt();
      // Connecting right after the interrupt gives the system the chance to reuse the victim's
      // handle while the victim's thread is still finishing.
      ASSERT_TRUE(bystander.Connect(server_.Url("/slow").c_str()));
      const unsigned char* got = bystander.Get(bystanderCounter, bystanderLength, control_);
      ASSERT_TRUE(get.WaitDone(5000));
      EXPECT_EQ(nullptr, get.Result());
      ASSERT_NE(nullptr, got);
      EXPECT_EQ(20000, bystanderLength);
    }
  }
}

TEST_F(HttpLinkTest, BufferKeepsItsStorageAndTakesAnUnpackedBody) {
  server_.Route("/big", LoopbackResponse::Fixed(HttpOk(PatternBytes(1024 * 1024, 8))));
  HttpLink link;
  ASSERT_NE(nullptr, Fetch(link, "/big"));
  // Closing the link must empty the buffer but keep its allocation, so the capacity noted here has
  // to be the same after CloseLink.
  const size_t capacity = link.ResponseBuffer().capacity();
  EXPECT_GE(capacity, 1024u * 1024u);
  link.CloseLink();
  EXPECT_TRUE(link.ResponseBuffer().empty());
  EXPECT_EQ(capacity, link.ResponseBuffer().capacity());
  EXPECT_EQ(nullptr, link.Body());
  EXPECT_FALSE(link.IsOpen());

  ASSERT_NE(nullptr, Fetch(link, "/big"));
  std::vector<unsigned char> unpacked;
  // Room for ten bytes and the two zeros. Moving a vector keeps its storage, so the address taken
  // below must come back as the body.
  unpacked.reserve(12);
  unpacked.assign(10, 'u');
  const unsigned char* storage = unpacked.data();
  const unsigned char* body = link.ReplaceBody(std::move(unpacked), 10);
  EXPECT_EQ(storage, body);  // no copy when there is room for the two zero bytes
  EXPECT_EQ(body, link.Body());
  EXPECT_EQ(10, link.BodyLength());
  EXPECT_EQ("uuuuuuuuuu", BodyText(body, 10));
  EXPECT_TRUE(FollowedByTwoZeros(body, 10));
  EXPECT_EQ(12u, link.ResponseBuffer().size());

  // Three bytes cannot hold a body of 4. The call is refused and the body set before stays in
  // place.
  std::vector<unsigned char> tooShort(3, 'x');
  EXPECT_EQ(nullptr, link.ReplaceBody(std::move(tooShort), 4));
  EXPECT_EQ(body, link.Body());
}

}  // namespace
