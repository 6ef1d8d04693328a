// tlscriptframe - frames between tallio and its script worker (see tlscriptframe.h).
#include "tlscriptframe.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace tallio {
namespace {

// The kind byte, then the length copied in native byte order by memcpy (9 bytes in all), so both
// ends must share a byte order.
constexpr std::size_t kHeader = 1 + sizeof(uint64_t);

// Waits for `events` on fd until the deadline.
TIo await_ready(int fd, short events, TClock::time_point deadline) {
  for (;;) {
    int wait_ms = -1;
    if (deadline != TClock::time_point::max()) {
      // Rounding up means that 0.4 ms left still waits 1 ms instead of timing out early.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
      if (left.count() <= 0) return TIo::TIMEOUT;
      // The cap keeps the cast to int from overflowing; after a wake the loop recomputes what is
      // left.
      wait_ms = static_cast<int>(std::min<int64_t>(left.count(), 1 << 30));
    }
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, wait_ms);
    // A wake without the asked event (an error or hang-up alone) counts as closed; a poll timeout
    // (n == 0) loops back to the deadline check.
    if (n > 0) return (p.revents & events) ? TIo::OK : TIo::CLOSED;
    if (n < 0 && errno != EINTR) return TIo::CLOSED;
  }
}

TIo send_all(int fd, const char* data, std::size_t len, TClock::time_point deadline) {
  while (len > 0) {
    if (const TIo io = await_ready(fd, POLLOUT, deadline); io != TIo::OK) return io;
    // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; MSG_DONTWAIT keeps all waiting in
    // poll, where the deadline holds.
    const ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return TIo::CLOSED;
    data += n;
    len -= static_cast<std::size_t>(n);
  }
  return TIo::OK;
}

TIo recv_all(int fd, char* data, std::size_t len, TClock::time_point deadline) {
  while (len > 0) {
    if (const TIo io = await_ready(fd, POLLIN, deadline); io != TIo::OK) return io;
    const ssize_t n = ::recv(fd, data, len, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero bytes from recv means the peer shut down before the frame was whole.
    if (n <= 0) return TIo::CLOSED;
    data += n;
    len -= static_cast<std::size_t>(n);
  }
  return TIo::OK;
}

}  // namespace

TIo SENDFRAME(int fd, TFrameKind kind, const std::string& bytes, TClock::time_point deadline) {
  char header[kHeader];
  header[0] = static_cast<char>(kind);
  const uint64_t len = bytes.size();
  std::memcpy(header + 1, &len, sizeof len);
  const TIo io = send_all(fd, header, kHeader, deadline);
  return io == TIo::OK ? send_all(fd, bytes.data(), bytes.size(), deadline) : io;
}

TIo RECVFRAME(int fd, uint8_t& kind, std::string& bytes, TClock::time_point deadline,
              uint64_t max_len) {
  char header[kHeader];
  if (const TIo io = recv_all(fd, header, kHeader, deadline); io != TIo::OK) return io;
  kind = static_cast<uint8_t>(header[0]);
  uint64_t len = 0;
  std::memcpy(&len, header + 1, sizeof len);
  // Checked before resizing, so an oversized announcement allocates nothing.
  if (len > max_len) return TIo::TOO_LONG;
  try {
    bytes.resize(len);
  } catch (const std::bad_alloc&) {
    return TIo::CLOSED;
  } catch (const std::length_error&) {
    return TIo::CLOSED;
  }
  return recv_all(fd, bytes.data(), len, deadline);
}

}  // namespace tallio
