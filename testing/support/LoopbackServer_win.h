// A small HTTP server on 127.0.0.1 for tests: it listens on a port of its own choosing,
// records every request it gets and answers from a route table (request path ->
// scripted response), with 404 for anything else. Each connection is served on its
// own thread; every wait inside is bounded, so a test that goes wrong still ends.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// How one request is answered.
struct LoopbackResponse {
  static constexpr size_t kNever = static_cast<size_t>(-1);

  std::string bytes;           // sent as they are: status line, headers, body
  size_t pieceSize = 0;        // when not 0, bytes go out in pieces of this size ...
  unsigned pieceDelayMs = 0;   // ... with this pause after each piece
  size_t gateAfter = kNever;   // after this many bytes, wait for OpenGate()
  size_t resetAfter = kNever;  // after this many bytes, pause resetDelayMs, then reset
  unsigned resetDelayMs = 0;
  bool neverAnswer = false;    // read the request, then stay silent until Stop()
  // After bytes, this many filler bytes ('x', made as they are sent, so a huge body
  // costs no memory) until the client stops reading.
  uint64_t fillerBytes = 0;

  static LoopbackResponse Fixed(std::string bytes);
};

// "HTTP/1.1 200 OK" with Content-Length and Connection: close, then body.
std::string HttpOk(const std::string& body);
// "HTTP/1.1 200 OK" with Transfer-Encoding: chunked; each piece becomes one chunk,
// then the last chunk and the empty line.
std::string HttpChunked(const std::vector<std::string>& pieces);

class LoopbackServer {
 public:
  LoopbackServer();  // listening as soon as it is constructed (see Running)
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool Running() const { return listener_ != kNoSocket; }
  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;

  // path is the request target as it arrives (after the client's rewriting).
  void Route(const std::string& path, LoopbackResponse response);
  void SetDefault(LoopbackResponse response);
  // Lets every connection waiting at its gateAfter go on.
  void OpenGate();

  int RequestCount() const;
  int RequestCount(const std::string& path) const;
  // Raw request bytes (up to and including the empty line), in order of arrival.
  std::vector<std::string> Requests() const;
  std::string LastRequest() const;
  // True once at least count requests have arrived, false after timeoutMs.
  bool WaitForRequests(int count, unsigned timeoutMs) const;

  // Ends every connection and the listener; also done by the destructor.
  void Stop();

 private:
  static constexpr uintptr_t kNoSocket = static_cast<uintptr_t>(-1);

  void AcceptLoop();
  void Serve(uintptr_t connection);
  void Answer(uintptr_t connection, const LoopbackResponse& response);
  bool SendAll(uintptr_t connection, const char* data, size_t length);
  // Waits until the connection can be written or read; false on Stop or after the
  // longest wait.
  bool WaitSocket(uintptr_t connection, bool forWriting);
  void WaitUntil(const std::function<bool()>& done, unsigned timeoutMs);
  void Release(uintptr_t connection, bool reset);

  bool started_ = false;  // this object's own WSAStartup succeeded
  uintptr_t listener_ = kNoSocket;
  uint16_t port_ = 0;
  std::thread acceptThread_;

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  bool gateOpen_ = false;
  std::map<std::string, LoopbackResponse> routes_;
  LoopbackResponse default_;
  std::vector<std::string> requests_;
  std::vector<std::string> requestPaths_;
  std::vector<std::thread> connectionThreads_;
};

}  // namespace testsupport
