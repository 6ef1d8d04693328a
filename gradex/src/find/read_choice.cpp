#include "find/read_choice.h"

#include <algorithm>

namespace gradex {

namespace {

bool overlap(const ReadCandidate& a, const ReadCandidate& b) {
  return a.first_sample <= b.last_sample && b.first_sample <= a.last_sample;
}

int32_t span(const ReadCandidate& c) { return c.last_sample - c.first_sample; }

// A read that covers another makes a fragment of it when it is clean, or
// a read of the same symbology (a longer read of the same symbol that
// failed its checks); a rejected read of another symbology across it
// tells nothing of it.
bool outweighs(const ReadCandidate& a, const ReadCandidate& b) { return a.clean || a.symb == b.symb; }

}  // namespace

bool covers(const ReadCandidate& a, const ReadCandidate& b) {
  const int32_t slack = std::max(1, span(b) / std::max(b.elements, 1));
  return a.first_sample <= b.first_sample + slack && a.last_sample + slack >= b.last_sample &&
         span(a) > span(b) + slack;
}

bool better_read(const ReadCandidate& a, const ReadCandidate& b, bool same_text) {
  if (!overlap(a, b)) {
    if (a.clean != b.clean) return a.clean;
    if (a.whole && b.whole) return false;
    return a.elements > b.elements;
  }
  if (a.whole != b.whole) return a.whole;
  if (covers(a, b) && outweighs(a, b)) return true;
  if (covers(b, a) && outweighs(b, a)) return false;
  if (a.clean != b.clean) return a.clean;
  if (!a.whole) return a.elements > b.elements;
  if (a.clean && !same_text) return a.weakest > b.weakest;
  return false;
}

bool ends_passes(const ReadCandidate& c, bool open) {
  return c.whole && c.clean && c.undisturbed && c.weakest >= kCertainMargin && !open;
}

}  // namespace gradex
