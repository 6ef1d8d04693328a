// GS1 DataBar Expanded element strings from hand-made codeword lists: the
// method header checks and the bit buffer's range guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbologies/databar/rss.h"

namespace gradex {
namespace {

using namespace rss;

// A list of n symbol characters: guard, check character, finder, the first
// data character `first`, then n - 2 data characters of 0 and a guard.
std::vector<uint32_t> expanded_list(int n, uint32_t first) {
  std::vector<uint32_t> cw = {kGuard, kExpandedBit, kPatternBit | kExpandedBit, kExpandedBit | first};
  for (int i = 2; i < n; ++i) cw.push_back(kExpandedBit);
  cw.push_back(kGuard);
  return cw;
}

std::string decode(const std::vector<uint32_t>& cw, int32_t* code) {
  uint8_t buf[128];
  TextBuffer t{0, sizeof buf, buf};
  *code = rss_expanded_string(t, {cw.data(), static_cast<uint32_t>(cw.size())});
  return std::string(reinterpret_cast<char*>(buf), t.count);
}

TEST(RssExpandedString, MethodHeaderChecks) {
  struct Case {
    int n;
    uint32_t first;
    int32_t code;
  };
  constexpr uint32_t kMethod1 = 1u << 10;  // method "1", variable-length field in bits 9-8
  const Case cases[] = {
      {6, kMethod1, 0},
      {6, kMethod1 | (2u << 8), kTextParityBit},  // odd-count bit set for 6 characters
      {7, kMethod1 | (2u << 8), 0},
      {6, kMethod1 | (1u << 8), kTextSizeBit},  // size bit set for 6 characters
      {16, kMethod1 | (1u << 8), 0},
      {4, kMethod1, kTextLength},  // method 1 needs 5 characters
      {5, 4u << 7, kTextLength},   // method 0100 needs exactly 6
  };
  for (const Case& c : cases) {
    int32_t code = 1;
    const std::string text = decode(expanded_list(c.n, c.first), &code);
    EXPECT_EQ(code, c.code) << c.n << " " << c.first;
    if (c.code != 0) {
      EXPECT_EQ(text, "Invalid GS1 Databar (Expanded)");
    }
  }
  int32_t code = 1;
  EXPECT_EQ(decode(expanded_list(6, kMethod1), &code), "0100000000000000");
}

TEST(RssExpandedString, BitBufferRefusesAddressesOutsideIt) {
  uint16_t buf[22] = {};
  ::testing::internal::CaptureStdout();
  rss_put_bits(buf, 350, 2, 3);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(rss_get_bits(buf, 350, 2), 3u);
  ::testing::internal::CaptureStdout();
  rss_put_bits(buf, 351, 2, 3);
  rss_put_bits(buf, 0, 17, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nerror 351, 2\n\nerror 0, 17\n");
  EXPECT_EQ(buf[0], 0u);
}

}  // namespace
}  // namespace gradex
