// What the Rss decoder keeps of its work on a sweep's element ring: nothing.
// Its start tests and reads work out what they need at each call (the
// Limited read sums its block's widths in SSE2 lanes, which costs less than
// checking the stamp of sums carried from an earlier call); the struct is
// the decoder's part of the sweep's DecoderMemos.
#pragma once

namespace gradex {

struct RssMemo {};

}  // namespace gradex
