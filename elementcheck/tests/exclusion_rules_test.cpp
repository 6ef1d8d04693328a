// Mutually exclusive AIs and the order of predefined-length and variable-length AIs.
#include "exclusion_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

namespace elemval {
namespace {

using testing::analyse;

const std::string FNC1 = "\x80";
const std::string kGtin = "0109501101020917";

TEST(ElemvalMutualExclusion, Pairs) {
  struct Case {
    const char* ai1;
    const char* ai2;
    int32_t exclusive;
  };
  const Case cases[] = {
      {"01", "02", 1},
      {"02", "01", 1},
      {"01", "01", 1},
      {"01", "37", 1},
      {"37", "01", 1},
      {"01", "8006", 1},
      {"8006", "02", 1},
      {"421", "420", 1},
      {"420", "421", 1},
      {"10", "22", 1},
      {"22", "21", 1},
      {"426", "422", 1},
      {"423", "426", 1},
      {"390", "393", 1},
      {"391", "390", 1},
      {"711", "710", 1},
      {"8017", "8018", 1},
      {"8018", "8017", 1},
      {"713", "710", 0},
      {"3912", "390", 0},
      {"390", "3912", 0},
      {"02", "37", 0},
      {"10", "21", 0},
      {"711", "712", 0},
      {"426", "427", 0},
      // 242 excludes a later 01 or 02, so only with 242 first.
      {"242", "01", 1},
      {"242", "02", 1},
      {"01", "242", 0},
      {"02", "242", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AI_IsMutuallyExclusive(c.ai1, c.ai2), c.exclusive) << c.ai1 << " " << c.ai2;
    EXPECT_EQ(::AI_IsMutuallyExclusive(c.ai1, c.ai2), c.exclusive) << c.ai1 << " " << c.ai2;
  }
  EXPECT_EQ(::AI_IsMutuallyExclusive(nullptr, "01"), 0);
}

// The exclusion flag of each item of a parsed string.
std::vector<bool> exclusive_flags(const std::string& data) {
  const auto r = analyse(data);
  std::vector<bool> flags;
  for (int32_t i = 0; i < r->count; ++i) flags.push_back(((*r)[i].flags & AI_ERR_EXCLUSIVE) != 0);
  return flags;
}

TEST(ElemvalMutualExclusion, MarkedWhileParsing) {
  using Flags = std::vector<bool>;
  EXPECT_EQ(exclusive_flags(kGtin + "0209501101020917"), (Flags{true, true}));
  EXPECT_EQ(exclusive_flags("0209501101020917" + kGtin), (Flags{true, true}));
  EXPECT_EQ(exclusive_flags(kGtin + kGtin), (Flags{true, true}));
  EXPECT_EQ(exclusive_flags("2421" + FNC1 + kGtin), (Flags{true, true}));
  EXPECT_EQ(exclusive_flags(kGtin + "2421"), (Flags{false, false}));
  // Items are compared by their table codes: 3912 is the row of 391, which 390 excludes.
  EXPECT_EQ(exclusive_flags("3912978123" + FNC1 + "390212"), (Flags{true, true}));
  EXPECT_EQ(exclusive_flags("8017106141411234567897"
                            "8018106141411234567897"),
            (Flags{true, true}));
  // Only the pairs are marked, not the items between them.
  EXPECT_EQ(exclusive_flags(kGtin + "10ABC" + FNC1 + "0209501101020917"),
            (Flags{true, false, true}));
  // Unrecognised text takes no part.
  EXPECT_EQ(exclusive_flags(kGtin + "X" + "0209501101020917"), (Flags{true, false, true}));
}

uint32_t order_flags(const testing::Analysis& r, int32_t i) {
  return r[i].flags & (AI_ERR_SHOULD_PRECEDE | AI_ERR_SHOULD_FOLLOW);
}

TEST(ElemvalOrderRule, PredefinedLengthAisShouldComeFirst) {
  testing::FixedDate date({2019, 5, 8});
  const auto r = analyse("10ABC" + FNC1 + "21XYZ" + FNC1 + "17190508");
  ASSERT_EQ(r->count, 3);
  EXPECT_EQ(order_flags(*r, 0), AI_ERR_SHOULD_FOLLOW);
  EXPECT_EQ(order_flags(*r, 1), AI_ERR_SHOULD_FOLLOW);
  EXPECT_EQ(order_flags(*r, 2), AI_ERR_SHOULD_PRECEDE);
  EXPECT_EQ(AI_GetErr((*r)[2].flags), 1);  // a warning

  const auto fine = analyse(
      "17190508"
      "10ABC");
  ASSERT_EQ(fine->count, 2);
  EXPECT_EQ(order_flags(*fine, 0), 0u);
  EXPECT_EQ(order_flags(*fine, 1), 0u);

  // Each predefined-length AI closes the run of variable ones before it.
  const auto runs = analyse("10A" + FNC1 + kGtin + "21B" + FNC1 + "17190508");
  ASSERT_EQ(runs->count, 4);
  EXPECT_EQ(order_flags(*runs, 0), AI_ERR_SHOULD_FOLLOW);
  EXPECT_EQ(order_flags(*runs, 1), AI_ERR_SHOULD_PRECEDE);
  EXPECT_EQ(order_flags(*runs, 2), AI_ERR_SHOULD_FOLLOW);
  EXPECT_EQ(order_flags(*runs, 3), AI_ERR_SHOULD_PRECEDE);

  // Unrecognised text and stray FNC1s are skipped.
  const auto skipped = analyse("10A" + FNC1 + "X" + kGtin);
  ASSERT_EQ(skipped->count, 3);
  EXPECT_EQ(order_flags(*skipped, 0), AI_ERR_SHOULD_FOLLOW);
  EXPECT_EQ(order_flags(*skipped, 1), 0u);
  EXPECT_EQ(order_flags(*skipped, 2), AI_ERR_SHOULD_PRECEDE);
}

// The option word is library-wide and never cleared, so each of these runs in a process of
// its own.
void parse_with_option_and_exit(uint32_t option, uint32_t expected_first, uint32_t expected_last) {
  testing::FixedDate date({2019, 5, 8});
  const std::string data = "10ABC" + FNC1 + "21XYZ" + FNC1 + "17190508";
  bool right = true;
  for (uint32_t options : {option, 0u}) {  // the second call gives no option: it stays in force
    testing::Analysis r(data.size());
    r.count = AI_AnalyseStart(data.c_str(), r.items.data(), r.fields.data(), r.out.data(), options);
    right = right && r.count == 3 && order_flags(r, 0) == expected_first &&
            order_flags(r, 1) == expected_first && order_flags(r, 2) == expected_last;
  }
  std::exit(right ? 0 : 1);
}

TEST(ElemvalOrderRuleDeathTest, OptionsSilenceTheFlagsForGood) {
  EXPECT_EXIT(parse_with_option_and_exit(AI_ERR_SHOULD_FOLLOW, 0, AI_ERR_SHOULD_PRECEDE),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(parse_with_option_and_exit(AI_ERR_SHOULD_PRECEDE, AI_ERR_SHOULD_FOLLOW, 0),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(parse_with_option_and_exit(AI_ERR_SHOULD_PRECEDE | AI_ERR_SHOULD_FOLLOW, 0, 0),
              ::testing::ExitedWithCode(0), "");
  // Other bits change nothing.
  EXPECT_EXIT(parse_with_option_and_exit(0x1, AI_ERR_SHOULD_FOLLOW, AI_ERR_SHOULD_PRECEDE),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(current_options(), 0u);  // this process never gave an option
}

}  // namespace
}  // namespace elemval
