/*
 * Checks the rules that pick between two candidate reads: better_read for a later against an
 * earlier candidate, covers for span containment, and ends_passes for whether a read stops further
 * passes. read_over builds a candidate from a sample span, an element count, the whole and clean
 * flags, a weakest margin and a symbology. kChoices lists one case per clause of better_read, and
 * each case names the side expected to win. The ends_passes test starts from a read that passes,
 * then flips one condition at a time.
 */
#include "find/read_choice.h"

#include <gtest/gtest.h>

namespace gradex {
namespace {

// A read over samples first..last of `elements` symbol elements.
ReadCandidate read_over(int32_t first, int32_t last, int32_t elements, bool whole, bool clean,
                        float weakest = 0.4f, int32_t symb = 0) {
  ReadCandidate c;
  c.symb = symb;
  c.first_sample = first;
  c.last_sample = last;
  c.elements = elements;
  c.whole = whole;
  c.clean = clean;
  c.weakest = weakest;
  return c;
}

// A better_read case: later_wins is the expected result of better_read(later, earlier, same_text),
// so the later candidate is always passed first.
struct ChoiceCase {
  const char* what;
  ReadCandidate later;    // found after `earlier`
  ReadCandidate earlier;
  bool same_text;
  bool later_wins;
};

// One case per clause of better_read, in its order, each from both sides
// where the clause is symmetric.
const ChoiceCase kChoices[] = {
    {"a whole read beats a part over it", read_over(100, 900, 59, true, true),
     read_over(50, 950, 80, false, true), false, true},
    {"a part across a whole read takes nothing of it", read_over(50, 950, 80, false, true),
     read_over(100, 900, 59, true, true), false, false},
    {"a whole read with its add-on covers the main symbol alone",
     read_over(100, 1400, 93, true, true), read_over(100, 950, 59, true, true), false, true},
    {"a fragment inside a longer read of its symbology never wins",
     read_over(300, 700, 27, false, true, 0.4f, 2), read_over(100, 900, 57, false, false, 0.4f, 2),
     false, false},
    {"a rejected read of another symbology across a clean part tells nothing",
     read_over(50, 950, 37, false, false, 0.4f, 7), read_over(100, 900, 33, false, true, 0.4f, 0),
     false, false},
    {"of two overlapping reads a clean one beats a rejected one", read_over(100, 905, 59, true, true),
     read_over(102, 900, 59, true, false), false, true},
    {"of two overlapping parts the one of more elements", read_over(200, 800, 45, false, true),
     read_over(100, 500, 27, false, true), false, true},
    {"of two whole clean reads with other texts the one clearer of its boundaries",
     read_over(100, 900, 47, true, true, 0.40f), read_over(101, 901, 47, true, true, 0.07f), false,
     true},
    {"and not the weaker one", read_over(100, 900, 47, true, true, 0.07f),
     read_over(101, 901, 47, true, true, 0.40f), false, false},
    {"the same text found again changes nothing", read_over(100, 900, 47, true, true, 0.49f),
     read_over(101, 901, 47, true, true, 0.20f), true, false},
    {"of two whole reads apart the first found stays", read_over(2000, 2800, 59, true, true),
     read_over(100, 900, 43, true, true), false, false},
    {"apart, a clean read beats a rejected one", read_over(2000, 2300, 23, false, true),
     read_over(100, 900, 59, true, false), false, true},
    {"apart, a longer read beats a chance one of a few characters",
     read_over(2000, 2800, 59, false, true), read_over(100, 300, 25, true, true), false, true},
};

TEST(ReadChoice, BetterReadFollowsItsClausesInOrder) {
  for (const ChoiceCase& c : kChoices) {
    // Tags any failure with the case's description, since every case shares one EXPECT.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(better_read(c.later, c.earlier, c.same_text), c.later_wins);
  }
}

TEST(ReadChoice, CoveringAllowsTheSlackOfOneMeanElement) {
  // 800 samples over 40 elements gives a mean of 20 samples per element, which is the slack the
  // two checks below probe.
  const ReadCandidate inner = read_over(100, 900, 40, true, true);  // 20 samples an element
  // This outer read starts 15 samples inside inner's start, within one mean element, so it still
  // covers.
  EXPECT_TRUE(covers(read_over(115, 1300, 60, true, true), inner));
  // Starting 30 samples inside is more than one mean element of 20, so this does not cover.
  EXPECT_FALSE(covers(read_over(130, 1300, 60, true, true), inner));
  // The same symbol as two methods place its edges covers nothing.
  EXPECT_FALSE(covers(read_over(98, 905, 40, true, true), inner));
  // Checked in both directions: the slack lets neither of two near-equal spans cover the other.
  EXPECT_FALSE(covers(inner, read_over(98, 905, 40, true, true)));
}

TEST(ReadChoice, OnlyAWholeCleanUndisturbedCertainReadEndsThePasses) {
  // Starts with weakest exactly at kCertainMargin, so equality with the margin is enough to end
  // the passes.
  ReadCandidate c = read_over(100, 900, 59, true, true, kCertainMargin);
  EXPECT_TRUE(ends_passes(c, false));
  EXPECT_FALSE(ends_passes(c, true));  // a 2-digit add-on, print beside it
  c.weakest = kCertainMargin / 2;
  EXPECT_FALSE(ends_passes(c, false));
  // Each condition is restored before the next one is flipped, so every later false result has
  // only one cause.
  c.weakest = 0.5f;
  c.undisturbed = false;
  EXPECT_FALSE(ends_passes(c, false));
  c.undisturbed = true;
  c.whole = false;
  EXPECT_FALSE(ends_passes(c, false));
  c.whole = true;
  c.clean = false;
  EXPECT_FALSE(ends_passes(c, false));
}

}  // namespace
}  // namespace gradex
