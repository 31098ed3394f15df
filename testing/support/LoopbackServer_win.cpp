/*
 * Runs a scripted HTTP server inside the test process. The constructor binds a loopback port and
 * starts the accept thread, which hands each connection to a thread of its own; there one request
 * is read, recorded and matched to a response, which is sent before the socket is closed. lock_
 * guards the routes, the records, the gate and the stop flag, and changed_ wakes waiters when a
 * request arrives, the gate opens or Stop begins. Connections are non-blocking and polled in short
 * slices, so that waiting threads notice Stop.
 */
#include "testing/support/LoopbackServer_win.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace testsupport {

namespace {

SOCKET AsSocket(uintptr_t value) { return static_cast<SOCKET>(value); }

// No single wait of the server lasts longer than this, whatever a test does.
constexpr unsigned kLongestWaitMs = 15000;
// Tested before each read of up to 4096 bytes, so a request can end up to 4095 bytes longer than
// this.
constexpr size_t kLongestRequest = 64 * 1024;

// Takes what stands between the first two spaces: "GET /a?b=1 HTTP/1.1" gives "/a?b=1", query
// included. The result is empty when a space is missing or the second one lies beyond the first
// line.
std::string RequestPath(const std::string& request) {
  const size_t start = request.find(' ');
  if (start == std::string::npos) return std::string();
  const size_t end = request.find(' ', start + 1);
  const size_t lineEnd = request.find("\r\n");
  if (end == std::string::npos || (lineEnd != std::string::npos && end > lineEnd)) {
    return std::string();
  }
  return request.substr(start + 1, end - start - 1);
}

}  // namespace

LoopbackResponse LoopbackResponse::Fixed(std::string bytes) {
  LoopbackResponse response;
  response.bytes = std::move(bytes);
  return response;
}

std::string HttpOk(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

std::string HttpChunked(const std::vector<std::string>& pieces) {
  std::string text = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  char size[32];
  for (const std::string& piece : pieces) {
    // Chunk sizes are written in hexadecimal: a piece of 26 bytes gets "1a". A piece must not be
    // empty, because size 0 ends the body.
    snprintf(size, sizeof(size), "%zx\r\n", piece.size());
    text += size;
    text += piece;
    text += "\r\n";
  }
  return text + "0\r\n\r\n";
}

LoopbackServer::LoopbackServer() {
  default_ = LoopbackResponse::Fixed(
      "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot Found");
  WSADATA data;
  // Winsock counts startups per process, so the destructor calls WSACleanup only if this one
  // succeeded.
  started_ = WSAStartup(0x0202, &data) == 0;
  if (!started_) return;

  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return;
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
  address.sin_port = 0;
  int length = sizeof(address);
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(s, 16) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // listener_ is still kNoSocket here, so Running reports false.
    closesocket(s);
    return;
  }
  port_ = ntohs(address.sin_port);
  // Set before the thread starts, because AcceptLoop reads listener_ without the lock. The socket
  // is listening by now, so an early client waits in the backlog.
  listener_ = static_cast<uintptr_t>(s);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  Stop();
  if (started_) WSACleanup();
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::Route(const std::string& path, LoopbackResponse response) {
  std::lock_guard<std::mutex> guard(lock_);
  routes_[path] = std::move(response);
}

void LoopbackServer::SetDefault(LoopbackResponse response) {
  std::lock_guard<std::mutex> guard(lock_);
  default_ = std::move(response);
}

void LoopbackServer::OpenGate() {
  std::lock_guard<std::mutex> guard(lock_);
  // The gate is never closed again: gated responses that start later pass without waiting.
  gateOpen_ = true;
  changed_.notify_all();
}

int LoopbackServer::RequestCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(requests_.size());
}

int LoopbackServer::RequestCount(const std::string& path) const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(std::count(requestPaths_.begin(), requestPaths_.end(), path));
}

std::vector<std::string> LoopbackServer::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

std::string LoopbackServer::LastRequest() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_.empty() ? std::string() : requests_.back();
}

bool LoopbackServer::WaitForRequests(int count, unsigned timeoutMs) const {
  std::unique_lock<std::mutex> guard(lock_);
  // The condition is tested before the first wait, so requests that have already arrived count and
  // the call returns at once.
  return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    return static_cast<int>(requests_.size()) >= count;
  });
}

// The order matters: set the flag, end the accept thread, close the listener, then join the
// connections. The lock is let go before joining, since the threads need it to see the flag. A
// second call returns at once.
void LoopbackServer::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_) return;
    stopping_ = true;
    changed_.notify_all();
  }
  if (acceptThread_.joinable()) acceptThread_.join();
  if (listener_ != kNoSocket) {
    closesocket(AsSocket(listener_));
    listener_ = kNoSocket;
  }
  // No thread is added once the accept loop has ended.
  for (std::thread& thread : connectionThreads_) thread.join();
  connectionThreads_.clear();
}

void LoopbackServer::AcceptLoop() {
  const SOCKET listener = AsSocket(listener_);
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (stopping_) return;
    }
    // Polled so that Stop is noticed without closing the socket under accept.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener, &readable);
    timeval wait = {0, 20 * 1000};
    // A time-out and an error both go back to the top, where the stop flag is looked at again.
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
    const SOCKET s = accept(listener, nullptr, nullptr);
    if (s == INVALID_SOCKET) continue;
    // Non-blocking, with every wait polled (WaitSocket): under Wine a shutdown does not
    // wake a blocked call, and Stop must end every connection promptly.
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);

    // Stop may have begun since the check at the top. Testing again under the lock that also
    // covers adding the thread keeps a connection from being started after the flag is set.
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_) {
      closesocket(s);
      return;
    }
    const uintptr_t connection = static_cast<uintptr_t>(s);
    connectionThreads_.emplace_back([this, connection] { Serve(connection); });
  }
}

// Owns the connection from here on: each way out goes through Release, here or in Answer.
void LoopbackServer::Serve(uintptr_t connection) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kLongestRequest) {
    const int got = recv(AsSocket(connection), buffer, sizeof(buffer), 0);
    // WSAEWOULDBLOCK just means that nothing has arrived yet. A close, an error or an ended wait
    // leaves the loop, and a partly read request is still recorded and answered.
    if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK && WaitSocket(connection, false)) continue;
    if (got <= 0) break;
    request.append(buffer, static_cast<size_t>(got));
  }
  if (request.empty()) {  // the client went away without asking
    Release(connection, false);
    return;
  }

  LoopbackResponse response;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const std::string path = RequestPath(request);
    const auto route = routes_.find(path);
    // Copied under the lock, so a later Route or SetDefault does not change an answer already
    // being sent.
    response = route != routes_.end() ? route->second : default_;
    // Recorded before the answer goes out, so a client that has its response is already counted.
    // Both lists grow together and keep the same order.
    requests_.push_back(request);
    requestPaths_.push_back(path);
    changed_.notify_all();
  }
  Answer(connection, response);
}

// Cuts the bytes at piece size, gate and reset point. With 10 bytes, pieceSize 4 and gateAfter 6
// it sends 4, then 2, waits for the gate, then sends the last 4. A gate at or beyond the end is
// not waited for.
void LoopbackServer::Answer(uintptr_t connection, const LoopbackResponse& response) {
  if (response.neverAnswer) {
    // The condition is never true, so this lasts until Stop or the longest wait, and then the
    // connection closes normally.
    WaitUntil([] { return false; }, kLongestWaitMs);
    Release(connection, false);
    return;
  }

  const std::string& bytes = response.bytes;
  const size_t resetAt = std::min(response.resetAfter, bytes.size());
  const bool reset = response.resetAfter != LoopbackResponse::kNever;
  const size_t end = reset ? resetAt : bytes.size();
  size_t sent = 0;
  bool gatePassed = response.gateAfter == LoopbackResponse::kNever;
  while (sent < end) {
    size_t piece = end - sent;
    if (response.pieceSize != 0) piece = std::min(piece, response.pieceSize);
    if (!gatePassed) {
      if (sent == response.gateAfter) {
        // The wait also ends on Stop or after kLongestWaitMs; sending is then tried all the same.
        WaitUntil([this] { return gateOpen_; }, kLongestWaitMs);
        gatePassed = true;
      } else {
        piece = std::min(piece, response.gateAfter - sent);
      }
    }
    if (piece == 0) continue;
    if (!SendAll(connection, bytes.data() + sent, piece)) break;
    sent += piece;
    if (response.pieceDelayMs != 0 && sent < end) Sleep(response.pieceDelayMs);
  }
  if (!reset && sent == end && response.fillerBytes != 0) {
    const std::string filler(64 * 1024, 'x');
    // The same 64 KB block is sent again and again: 150000 filler bytes go out as 65536, 65536 and
    // 18928. Nothing adds them to a Content-Length in bytes.
    for (uint64_t left = response.fillerBytes; left > 0;) {
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, filler.size()));
      if (!SendAll(connection, filler.data(), piece)) break;
      left -= piece;
    }
  }
  if (reset && response.resetDelayMs != 0) Sleep(response.resetDelayMs);
  Release(connection, reset);
}

bool LoopbackServer::SendAll(uintptr_t connection, const char* data, size_t length) {
  while (length > 0) {
    // At most 1 MB per call, so the length fits the int that send takes.
    const int part = static_cast<int>(std::min<size_t>(length, 1 << 20));
    const int sent = send(AsSocket(connection), data, part, 0);
    if (sent < 0 && WSAGetLastError() == WSAEWOULDBLOCK && WaitSocket(connection, true)) continue;
    if (sent <= 0) return false;
    // A non-blocking send may accept less than it was given; the loop goes on with the rest.
    data += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

bool LoopbackServer::WaitSocket(uintptr_t connection, bool forWriting) {
  const SOCKET s = AsSocket(connection);
  const DWORD start = GetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  while (GetTickCount() - start < kLongestWaitMs) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (stopping_) return false;
    }
    // Filled anew on each pass, because select overwrites the set with its result.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(s, &ready);
    timeval wait = {0, 20 * 1000};
    const int count = select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr,
                             nullptr, &wait);
    if (count == SOCKET_ERROR) return false;
    if (count > 0) return true;
  }
  return false;
}

// done is called with lock_ held: it may read guarded fields but must not take the lock again.
// Callers are not told whether the condition, Stop or the time-out ended the wait.
void LoopbackServer::WaitUntil(const std::function<bool()>& done, unsigned timeoutMs) {
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return stopping_ || done(); });
}

void LoopbackServer::Release(uintptr_t connection, bool reset) {
  const SOCKET s = AsSocket(connection);
  if (reset) {
    // Closing with a zero linger time sends a reset instead of the normal close.
    linger abort = {1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof(abort));
  }
  closesocket(s);
}

}  // namespace testsupport
