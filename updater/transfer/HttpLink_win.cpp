#include "updater/transfer/HttpLink.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "updater/transfer/HttpResponse.h"

namespace patchling {

namespace {

// Windows Sockets are started once for the process by the first link and cleaned up
// at exit; every link takes over the outcome.
struct SocketsStartup {
  bool ready = false;
  SocketsStartup() {
    WSADATA data;
    ready = WSAStartup(0x0202, &data) == 0;
  }
  ~SocketsStartup() {
    if (ready) WSACleanup();
  }
  SocketsStartup(const SocketsStartup&) = delete;
  SocketsStartup& operator=(const SocketsStartup&) = delete;
};

bool StartSockets() {
  static SocketsStartup startup;
  return startup.ready;
}

SOCKET AsSocket(uintptr_t value) { return static_cast<SOCKET>(value); }

// Room reserved beyond the expected body for the status line, headers and framing.
constexpr size_t kHeaderAllowance = 16 * 1024;

}  // namespace

HttpLink::HttpLink() {
  static_assert(sizeof(SOCKET) == sizeof(uintptr_t) &&
                    static_cast<uintptr_t>(INVALID_SOCKET) == kNoSocket,
                "socket handles are kept as uintptr_t");
  socketsReady_ = StartSockets();
}

HttpLink::~HttpLink() { CloseLink(); }

void HttpLink::CloseLink() {
  if (socket_ != kNoSocket) {
    closesocket(AsSocket(socket_));
    socket_ = kNoSocket;
  }
  connected_ = false;
  address_ = HttpAddress{};
  response_.clear();
  body_ = nullptr;
  bodyLength_ = 0;
}

void HttpLink::Interrupt() {
  // Neither closesocket nor shutdown from here: closing races with the owner, whose
  // next call could then reach a new socket that reused the handle value, and under
  // Wine a shutdown does not wake a blocked recv. The owner's waits poll this flag.
  interrupted_.store(true);
}

void HttpLink::ResetInterrupt() { interrupted_.store(false); }

void HttpLink::SetResponseLimit(uint32_t limit, uint32_t expectedSize) {
  responseLimit_ = std::min(limit, kMaxResponseLimit);
  expectedSize_ = expectedSize;
}

bool HttpLink::Connect(const char* address) {
  if (!socketsReady_ || address == nullptr || address[0] == '\0') return false;
  CloseLink();
  stalled_ = false;
  if (interrupted_.load()) return false;

  HttpAddress parsed;
  if (!ParseHttpAddress(address, parsed)) return false;

  sockaddr_in target;
  memset(&target, 0, sizeof(target));
  target.sin_family = AF_INET;
  target.sin_port = htons(parsed.port);
  // A dotted number needs no resolver.
  const unsigned long numeric = inet_addr(parsed.host);
  if (numeric != INADDR_NONE) {
    target.sin_addr.s_addr = numeric;
  } else {
    const hostent* host = gethostbyname(parsed.host);
    if (host == nullptr || host->h_addrtype != AF_INET || host->h_length != 4 ||
        host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr) {
      return false;
    }
    memcpy(&target.sin_addr, host->h_addr_list[0], 4);
  }

  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  socket_ = static_cast<uintptr_t>(s);

  // Non-blocking, so that every wait for the server can notice an Interrupt.
  u_long nonBlocking = 1;
  if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return false;
  if (connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
    if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitForSocket(true)) return false;
    int error = 0;
    int errorSize = sizeof(error);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &errorSize) != 0 ||
        error != 0) {
      return false;
    }
  }
  if (interrupted_.load()) return false;

  address_ = parsed;
  connected_ = true;
  return true;
}

bool HttpLink::WaitForSocket(bool forWriting) {
  const SOCKET s = AsSocket(socket_);
  const DWORD start = GetTickCount();
  unsigned polls = 0;
  while (!interrupted_.load()) {
    if (GetTickCount() - start >= stallTimeoutMs_) {
      stalled_ = true;
      return false;
    }
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    timeval wait = {0, static_cast<long>(kPollMs * 1000)};
    // A failed connect is reported in the exception set; the caller's next call on
    // the socket tells what happened.
    const int count = select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr,
                             &failed, &wait);
    if (count == SOCKET_ERROR) return false;
    if (count > 0) return true;
    // Under Wine the end of a connect to the loopback can go unreported by select;
    // a socket that has a peer is connected whatever select says.
    if (forWriting && ++polls % 10 == 0) {
      sockaddr_in peer;
      int peerSize = sizeof(peer);
      if (getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0) return true;
    }
  }
  return false;
}

bool HttpLink::SendRequest(const char* request, size_t length) {
  size_t sent = 0;
  while (sent < length) {
    const int n = send(AsSocket(socket_), request + sent, static_cast<int>(length - sent), 0);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK || !WaitForSocket(true)) {
      return false;
    }
  }
  return true;
}

bool HttpLink::ReadChunk(unsigned char* readAhead, size_t& chunkLength) {
  chunkLength = 0;
  while (chunkLength < kChunkSize) {
    if (aheadStart_ == aheadEnd_) {
      if (streamEnded_) break;
      const int got = recv(AsSocket(socket_), reinterpret_cast<char*>(readAhead),
                           static_cast<int>(kReadAheadSize), 0);
      if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
        // Hand on what arrived rather than wait for a whole chunk: a body trickled
        // a byte at a time still moves the counter, and a stop is seen between bytes.
        if (chunkLength > 0) break;
        if (WaitForSocket(false)) continue;
        streamEnded_ = true;  // interrupted
        break;
      }
      // A reset or receive error ends the response like a close: what came is used.
      if (got <= 0) {
        streamEnded_ = true;
        break;
      }
      aheadStart_ = 0;
      aheadEnd_ = static_cast<size_t>(got);
    }
    const size_t take = std::min(kChunkSize - chunkLength, aheadEnd_ - aheadStart_);
    if (take > responseLimit_ - response_.size()) return false;
    response_.insert(response_.end(), readAhead + aheadStart_, readAhead + aheadStart_ + take);
    aheadStart_ += take;
    chunkLength += take;
  }
  return true;
}

const unsigned char* HttpLink::Get(std::atomic<int32_t>& counter, int32_t& bodyLength,
                                   const std::atomic<int32_t>& control) {
  bodyLength = 0;
  body_ = nullptr;
  bodyLength_ = 0;
  if (!socketsReady_ || socket_ == kNoSocket || !connected_) return nullptr;

  try {
    response_.clear();

    char request[kRequestTextSize];
    if (!ComposeRequestText(address_, request, sizeof(request))) return nullptr;

    while (control.load() == kControlHold && !interrupted_.load()) Sleep(10);
    if (control.load() == kControlStop || interrupted_.load()) return nullptr;

    if (!SendRequest(request, strlen(request))) return nullptr;

    // Reserve once from what the caller expects; without a hint the buffer grows
    // geometrically from whatever storage earlier transfers left it.
    if (expectedSize_ != 0) {
      const size_t wanted =
          std::min<size_t>(size_t{expectedSize_} + kHeaderAllowance, responseLimit_) + 2;
      if (wanted > response_.capacity()) response_.reserve(wanted);
    }
    std::unique_ptr<unsigned char[]> readAhead(new (std::nothrow) unsigned char[kReadAheadSize]);
    if (!readAhead) return nullptr;
    aheadStart_ = 0;
    aheadEnd_ = 0;
    streamEnded_ = false;
    stalled_ = false;

    while (control.load() != kControlStop) {
      size_t chunkLength = 0;
      // Past the limit the transfer is abandoned; the counters keep what was added,
      // as for any response that fails.
      if (!ReadChunk(readAhead.get(), chunkLength)) return nullptr;
      if (chunkLength == 0) break;
      bodyLength += static_cast<int32_t>(chunkLength);
      counter.fetch_add(static_cast<int32_t>(chunkLength));
      while (control.load() == kControlHold && !interrupted_.load()) Sleep(10);
    }
    return FinishResponse(counter, bodyLength, control.load() == kControlStop);
  } catch (...) {
    // Out of memory while the response grew: a failed transfer.
    return nullptr;
  }
}

const unsigned char* HttpLink::FinishResponse(std::atomic<int32_t>& counter, int32_t& bodyLength,
                                              bool stopped) {
  // An interrupted read looks like a close; it must not pass for a whole response.
  if (interrupted_.load() || stalled_) return nullptr;

  const size_t rawLength = response_.size();
  response_.push_back(0);
  response_.push_back(0);
  size_t headerLength = 0;
  if (!FindHeaderEnd(response_.data(), rawLength, headerLength)) return nullptr;
  // Bytes the client did not ask for in a form it cannot read are no file.
  if (headerLength > kMaxHeaderLength || HasContentEncoding(response_.data(), headerLength)) {
    return nullptr;
  }

  if (IsChunkedTransfer(response_.data(), headerLength)) {
    const size_t framedLength = rawLength - headerLength;
    size_t decodedLength = 0;
    const ChunkedResult result =
        DecodeChunkedBody(response_.data() + headerLength, framedLength, decodedLength);
    // A stop cuts any response short, so a cut chunked body is then what arrived.
    if (result == ChunkedResult::kMalformed || (result == ChunkedResult::kTruncated && !stopped)) {
      return nullptr;
    }
    // The framing arrived and was counted like body bytes; take it off again so the
    // counter ends at the body length, as for a body sent plainly.
    const int32_t framing = static_cast<int32_t>(framedLength - decodedLength);
    bodyLength -= framing;
    counter.fetch_sub(framing);
    response_.resize(headerLength + decodedLength);
    response_.push_back(0);
    response_.push_back(0);
  } else {
    uint64_t declared = 0;
    const LengthHeader lengthHeader = FindContentLength(response_.data(), headerLength, declared);
    if (lengthHeader == LengthHeader::kInvalid) return nullptr;
    const size_t arrived = rawLength - headerLength;
    if (lengthHeader == LengthHeader::kFound && arrived < declared && !stopped) {
      // A connection that ended early: a cut manifest would offer some files, or none.
      return nullptr;
    }
    if (lengthHeader == LengthHeader::kFound && arrived > declared) {
      // What follows the declared body belongs to no body.
      const int32_t extra = static_cast<int32_t>(arrived - declared);
      bodyLength -= extra;
      counter.fetch_sub(extra);
      response_.resize(headerLength + static_cast<size_t>(declared));
      response_.push_back(0);
      response_.push_back(0);
    }
  }

  bodyLength -= static_cast<int32_t>(headerLength);
  counter.fetch_sub(static_cast<int32_t>(headerLength));
  body_ = response_.data() + headerLength;
  bodyLength_ = bodyLength;
  return body_;
}

const unsigned char* HttpLink::ReplaceBody(std::vector<unsigned char>&& area, size_t length) {
  if (length > area.size() || length > kMaxResponseLimit) return nullptr;
  try {
    area.resize(length);
    area.push_back(0);
    area.push_back(0);
  } catch (...) {
    return nullptr;
  }
  response_ = std::move(area);
  body_ = response_.data();
  bodyLength_ = static_cast<int32_t>(length);
  return body_;
}

}  // namespace patchling
