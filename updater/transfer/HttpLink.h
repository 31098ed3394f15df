// HttpLink: one plain-socket HTTP/1.1 connection to the update server, good for one
// GET. The whole response is read until the server closes the connection and kept in
// the link's response buffer; the body is handed on as a pointer into that buffer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "updater/transfer/HttpRequest.h"

namespace patchling {

// The control word a caller shares with Get: the window writes it, Get polls it.
enum : int32_t { kControlRun = 0, kControlHold = 1, kControlStop = 2 };

class HttpLink {
 public:
  // The response limit of a link nobody has told otherwise: room for the manifest.
  static constexpr uint32_t kDefaultResponseLimit = 8u * 1024 * 1024;
  // Body lengths travel in signed 32-bit fields.
  static constexpr uint32_t kMaxResponseLimit = 0x7FFFFFFFu - 2;
  // Accounting unit: the counter grows and the control word is read once per chunk.
  static constexpr size_t kChunkSize = 1024;
  // One recv fills this much at most; under Wine each socket call is a round trip to
  // the wine server, so the chunks are cut from this read-ahead.
  static constexpr size_t kReadAheadSize = 256 * 1024;
  // The socket is non-blocking; waits for it look at the interrupt flag this often.
  static constexpr unsigned kPollMs = 20;
  // A server that sends nothing for this long has stalled: the transfer fails as if
  // the network had, instead of waiting for ever.
  static constexpr unsigned kStallTimeoutMs = 60000;

  HttpLink();
  ~HttpLink();  // closes the socket; not deleted through a base pointer
  HttpLink(const HttpLink&) = delete;
  HttpLink& operator=(const HttpLink&) = delete;

  // Opens a TCP connection to the address's host and port (80 unless the address
  // names one) and stores the request path.
  bool Connect(const char* address);

  // Sends the request and reads the whole response. Returns the first body byte
  // (followed by two zero bytes) or nullptr. bodyLength is set to the body length and
  // the counter grows by it; while the response arrives the counter also counts the
  // headers (and any chunked framing), which it loses at the end. control:
  // kControlHold pauses between chunks; kControlStop before the request means nothing
  // is sent, during the transfer it ends the read and the part that arrived is
  // returned. A response without an empty line, a malformed or (unless stopped) cut
  // chunked body, a response past the limit or an Interrupt give nullptr; bodyLength
  // and the counter then keep what was added.
  const unsigned char* Get(std::atomic<int32_t>& counter, int32_t& bodyLength,
                           const std::atomic<int32_t>& control);

  // Closes the socket, forgets the request path and empties the response buffer,
  // which keeps its storage.
  void CloseLink();

  // A response (headers and framing included) longer than limit bytes fails Get.
  // expectedSize, when known, lets Get reserve the buffer once.
  void SetResponseLimit(uint32_t limit, uint32_t expectedSize = 0);
  uint32_t ResponseLimit() const { return responseLimit_; }

  // May be called from any thread: a Connect or Get waiting for the server returns
  // failure within kPollMs, and every later Connect and Get fails until
  // ResetInterrupt. Only a flag is set; the socket stays the owning thread's.
  void Interrupt();
  void ResetInterrupt();
  // For tests: a shorter stall time-out than kStallTimeoutMs.
  void SetStallTimeoutForTesting(unsigned milliseconds) { stallTimeoutMs_ = milliseconds; }
  bool Interrupted() const { return interrupted_.load(); }

  bool SocketsReady() const { return socketsReady_; }
  bool IsOpen() const { return socket_ != kNoSocket; }

  // The parts of the connected address; empty when not connected.
  const HttpAddress& Address() const { return address_; }

  // The body of the last successful Get and its length; nullptr and 0 otherwise.
  const unsigned char* Body() const { return body_; }
  int32_t BodyLength() const { return bodyLength_; }

  // The raw response (headers included, then two zero bytes) after a Get.
  std::vector<unsigned char>& ResponseBuffer() { return response_; }

  // Makes area[0, length) the body, in place of the response (whose storage is
  // freed): used when the fetched body is unpacked into a buffer of its own. area
  // should have room for length + 2 bytes so adding the two zero bytes does not
  // reallocate. Returns the new body start.
  const unsigned char* ReplaceBody(std::vector<unsigned char>&& area, size_t length);

 protected:
  // Reads one chunk: up to kChunkSize bytes from the read-ahead, refilled by one recv
  // whenever it runs dry, appended to the response; a shorter chunk when the server
  // has nothing more for the moment. False when the response would
  // pass the limit. chunkLength is 0 once the connection has ended.
  bool ReadChunk(unsigned char* readAhead, size_t& chunkLength);
  // Waits until the socket can be written (or its connect failed) or read; false when
  // interrupted, when select fails, or when nothing happened for the stall time-out
  // (then stalled_ is set).
  bool WaitForSocket(bool forWriting);
  bool SendRequest(const char* request, size_t length);
  const unsigned char* FinishResponse(std::atomic<int32_t>& counter, int32_t& bodyLength,
                                      bool stopped);

  // INVALID_SOCKET, spelled without the Winsock headers.
  static constexpr uintptr_t kNoSocket = ~uintptr_t{0};

  bool socketsReady_ = false;
  // A SOCKET; kept as uintptr_t so this header needs no Winsock declarations. Only the
  // owning thread touches it, so its handle value can never be closed and reused
  // under another thread's feet.
  uintptr_t socket_ = kNoSocket;
  std::atomic<bool> interrupted_{false};
  unsigned stallTimeoutMs_ = kStallTimeoutMs;
  bool stalled_ = false;

  HttpAddress address_{};
  bool connected_ = false;
  uint32_t responseLimit_ = kDefaultResponseLimit;
  uint32_t expectedSize_ = 0;

  std::vector<unsigned char> response_;
  const unsigned char* body_ = nullptr;
  int32_t bodyLength_ = 0;

  // Read-ahead state of the Get in progress.
  size_t aheadStart_ = 0;
  size_t aheadEnd_ = 0;
  bool streamEnded_ = false;
};

}  // namespace patchling
