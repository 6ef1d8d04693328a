// tlscriptframe - frames on the socket between tallio and its script
// worker: a kind byte, a 64-bit length and that many bytes, sent and
// received against a deadline.  A frame longer than the receiver allows is
// never read: the peer is taken for dead.
#ifndef TALLIO_TLSCRIPTFRAME_H
#define TALLIO_TLSCRIPTFRAME_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tallio {

using TClock = std::chrono::steady_clock;

enum TFrameKind : uint8_t { JOB = 1, COMPILED = 2, OUTCOME = 3, OUTCOME_RETIRING = 4 };

// TOO_LONG: a frame announced more bytes than the receiver allows.
enum class TIo { OK, CLOSED, TIMEOUT, TOO_LONG };

// Sends one frame; TIMEOUT when the deadline passes first, CLOSED when the
// peer is gone.
TIo SENDFRAME(int fd, TFrameKind kind, const std::string& bytes, TClock::time_point deadline);

// Receives one frame into `kind` and `bytes`.  A frame announcing more than
// `max_len` bytes answers TOO_LONG, one whose bytes cannot be held CLOSED,
// with nothing allocated for it.
TIo RECVFRAME(int fd, uint8_t& kind, std::string& bytes, TClock::time_point deadline,
              uint64_t max_len);

}  // namespace tallio

#endif
