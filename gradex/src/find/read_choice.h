// The choice among the reads of a sweep: every read of every pass that
// passes the finder's checks is a candidate, and one rule, better_read,
// says which of two candidates the sweep keeps.
#pragma once

#include <cstdint>

namespace gradex {

// What the rule looks at of a read.
struct ReadCandidate {
  int32_t symb = 0;
  // The samples its symbol elements span, counted from the sweep's first
  // sample (each pass of a sweep runs over the same samples, so the reads
  // of all its passes are placed alike): from the end of its leading
  // quiet zone to the end of its last element.
  int32_t first_sample = 0;
  int32_t last_sample = 0;
  int32_t elements = 0;  // its symbol elements
  // Both margins as its symbology asks for, and every check character the
  // symbology always carries right.
  bool whole = false;
  // Its symbology's validation found nothing wrong and every
  // check character it always carries is right.
  bool clean = false;
  // Its weakest character's distance from a decision boundary, in modules.
  float weakest = 0;
  // Read among elements its pass measured whole: no bar of it cut by a
  // time-out, no edge of it or beside it repeated by noise.
  bool undisturbed = true;
};

// Whether a's span covers b's and goes beyond it: a holds all of b's
// elements (to within one of b's mean elements, what two detection
// methods may place apart) and more.
bool covers(const ReadCandidate& a, const ReadCandidate& b);

// Whether candidate a, found after b (a later pass, or later in b's pass),
// is to be kept instead of b.  Of two reads that overlap:
//  1. a whole read beats a part (a part read across a whole one, as a
//     misread of one symbology across another's row, takes nothing of it);
//  2. else a read that covers the other's span beats it, when it is clean
//     or of the other's symbology;
//  3. a clean read beats a rejected one;
//  4. of two parts alike, the one of more elements (more characters read
//     are less likely a chance pattern of other print or noise);
//  5. of two whole clean reads with different texts, the one whose weakest
//     character lies farther from its decision boundary;
//  6. else the one found first (the pass order) stays.
// Of two reads apart (two symbols, or a symbol and other print or noise):
// a clean read beats a rejected one; of two whole ones the first found
// stays; else the one of more elements (a chance read of a few characters
// with margins, in a cut add-on or in text beside a symbol, gives way to
// the longer symbol).
bool better_read(const ReadCandidate& a, const ReadCandidate& b, bool same_text);

// A read's weakest character must lie this far (in modules) from its
// decision boundary for the read to be certain: less is within what one
// edge's noise moves a measure, and another pass may read the character
// otherwise.
inline constexpr float kCertainMargin = 0.125f;

// Whether a read ends the passes at once: whole, clean, undisturbed, its
// weakest character clear of its boundary by kCertainMargin, and nothing
// of its symbology leaving the finding open (open: a 2-digit EAN/UPC
// add-on, whose one-edge errors keep its parity check right as often as
// not, or print beside a main symbol where an add-on may be).
bool ends_passes(const ReadCandidate& c, bool open);

}  // namespace gradex
