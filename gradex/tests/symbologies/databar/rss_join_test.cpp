// Joining GS1 DataBar rows decoded in different scans: stacked
// omnidirectional and stacked Expanded symbols by zint, rows in any order
// and direction; the row texts, sequence checks and hostile lists.
#include <gtest/gtest.h>

#include <synth/synth.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "rss_test_support.h"
#include "symbologies/check_chars.h"
#include "symbologies/databar/rss.h"
#include "symbologies/databar/rss_join.h"

namespace gradex {
namespace {

using K = synth::Symbology;
using rss_test::RssFeed;

// One CODEINFO_T with its own buffers.
struct Record {
  SYMB_E symb = RSS;
  RAWARRAY raw{};
  CODESTR text{};
  CHKDIGITARRAY cd{};
  CODEINFO_T info{};
  Record() {
    info.SYMP = &symb;
    info.RAW = &raw;
    info.COOKED = &text;
    info.CDP = cd;
  }
  Record(const Record&) = delete;
  std::string str() const { return std::string(reinterpret_cast<const char*>(text.TEXT), text.LEN); }
};

void fill(Record& r, const std::vector<uint32_t>& cw) {
  r.raw.COUNT = static_cast<uint32_t>(cw.size());
  std::copy(cw.begin(), cw.end(), r.raw.CW);
  TextBuffer t{0, 99, r.text.TEXT};
  rss_build_text(t, view(r.raw));
  r.text.LEN = static_cast<uint8_t>(t.count);
}

class RssJoinTest : public RssFeed {
 protected:
  // Decodes every data row of a zint symbol, each as its own scan.
  std::vector<std::vector<uint32_t>> rows_of(const synth::Symbol& s, bool reversed) {
    std::vector<std::vector<uint32_t>> rows;
    for (int row : s.data_rows()) {
      reset();
      const int32_t quiet_zone = element_write_position(sweep.elements);
      EXPECT_EQ(feed(synth::runs(s, row), reversed, 0.08, 3 + row), FIND_DECODED) << row;
      // Rows that begin with a bar are read from their quiet zone too.
      const bool read_reversed = (bc().FLAGS & BARCODE_REVERSED) != 0;
      EXPECT_EQ(read_reversed ? bc().BARCODE_END : bc().BARCODE_START, quiet_zone) << row;
      rows.push_back(raw());
    }
    return rows;
  }
  // Joins the rows as groups in the given order.
  int32_t join(const std::vector<std::vector<uint32_t>>& rows, std::vector<bool>* won = nullptr) {
    groups_.clear();
    std::vector<CODEINFO_T> infos;
    for (const auto& r : rows) {
      groups_.emplace_back();
      fill(groups_.back(), r);
      infos.push_back(groups_.back().info);
    }
    std::unique_ptr<bool[]> w(new bool[rows.size()]());
    const int32_t answer = rss_join_rows(overall_.info, w.get(), infos.data(), static_cast<int>(rows.size()));
    if (won) won->assign(w.get(), w.get() + rows.size());
    return answer;
  }
  Record overall_;
  std::deque<Record> groups_;
};

TEST_F(RssJoinTest, StackedOmnidirectionalRowsJoinInEitherOrderAndDirection) {
  for (K kind : {K::kDataBarStacked, K::kDataBarStackedOmni}) {
    const synth::Symbol s = rss_test::encode(kind, "0950110153000");
    for (bool reversed : {false, true}) {
      auto rows = rows_of(s, reversed);
      ASSERT_EQ(rows.size(), 2u);
      Record single;
      fill(single, rows[0]);
      EXPECT_EQ(single.str().rfind("GS1 Databar upper, ", 0), 0u) << single.str();
      EXPECT_EQ(single.str().back(), '|');
      for (bool swap : {false, true}) {
        if (swap) std::swap(rows[0], rows[1]);
        std::vector<bool> won;
        EXPECT_EQ(join(rows, &won), 0);
        EXPECT_EQ(overall_.str(), "09501101530003");
        EXPECT_EQ(overall_.raw.COUNT, 8u);
        EXPECT_EQ(won, std::vector<bool>({true, true}));
        EXPECT_EQ(overall_.cd[0].CDR, overall_.cd[0].CDC);
        EXPECT_NE(overall_.cd[0].CDC, CDNOCHK);
      }
      // Two upper rows do not make a symbol.
      EXPECT_EQ(join({rows[1], rows[1]}), -9);
      EXPECT_EQ(overall_.str().back(), '|');
    }
  }
}

TEST_F(RssJoinTest, StackedExpandedRowsJoinInAnyOrder) {
  for (int pairs = 1; pairs <= 3; ++pairs)
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(std::to_string(pairs) + (reversed ? " reversed" : " forward"));
    const synth::Symbol s = rss_test::encode(K::kDataBarExpandedStacked,
                                             "[01]98898765432106[3202]012345[15]991231", pairs);
    auto rows = rows_of(s, reversed);
    ASSERT_GE(rows.size(), 2u);
    std::sort(rows.begin(), rows.end());
    do {
      ASSERT_EQ(join(rows), 0);
      EXPECT_EQ(rss_test::element_string(overall_.str()), "0198898765432106320201234515991231");
      EXPECT_EQ(overall_.cd[0].CDR, overall_.cd[0].CDC);
    } while (std::next_permutation(rows.begin(), rows.end()));
    // One row alone stays incomplete.
    EXPECT_EQ(join({rows[0]}), 2);
    EXPECT_EQ(overall_.str().back(), '|');
  }
}

TEST(RssText, RowAndSequenceTexts) {
  using namespace rss;
  const uint32_t A1 = kPatternBit | kExpandedBit | 0, A2 = A1 | kReversedBit,
                 B1 = kPatternBit | kExpandedBit | 1, B2 = B1 | kReversedBit;
  const uint32_t E = kExpandedBit | 7;
  struct Case {
    std::vector<uint32_t> cw;
    std::string text;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {{kGuard | kParityBit, 12, kPatternBit | 3, kParityBit | 40, kGuard | kParityBit},
       "GS1 Databar upper, 12:3:40|", 0},
      {{kGuard, kUndecoded, kPatternBit | 3, 40, kGuard}, "GS1 Databar lower, ???:3:40|", 0},
      {{kGuard, E, A1, E, kGuard}, "GS1 Databar (Expanded): 1 triplet|", 0},
      {{kGuard, E, B1, E, E, B2, E, kGuard}, "GS1 Databar (Expanded): 2 triplets|", 0},
      {{kGuard, E, A1, E, E, B1, E, kGuard}, "Invalid GS1 Databar (Expanded)|", kTextInvalidSequence},
      {{kGuard, 1, 2, 3, 4, 5, 6}, "Invalid RSS-14|", kTextInvalid},
      // An undecodable character gives no GTIN.
      {{kGuard, kUndecoded, kPatternBit, kParityBit, kParityBit, kPatternBit, 1, kGuard},
       "Invalid RSS-14|", kTextInvalid},
      // A2 alone with 4 codewords is not the 2-finder sequence.
      {{kGuard, E, A1, E, E, A2}, "GS1 Databar (Expanded): 2 triplets|", 0},
  };
  for (const Case& c : cases) {
    uint8_t buf[200];
    TextBuffer t{0, sizeof buf, buf};
    EXPECT_EQ(rss_build_text(t, {c.cw.data(), static_cast<uint32_t>(c.cw.size())}), c.code) << c.text;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), t.count), c.text);
  }
}

// Finders A1 A2 are the whole sequence of a 4-character symbol and the
// first row of every symbol of 8 finders or more: the check character's
// count of symbol characters (211 per character beyond 4) tells which.
// A row of a longer symbol is incomplete and has no check of its own.
TEST(RssText, TheCheckCharactersCountTellsAWholeSequenceFromAFirstRow) {
  using namespace rss;
  const uint32_t A1 = kPatternBit | kExpandedBit | 0, A2 = A1 | kReversedBit;
  const uint32_t E = kExpandedBit | 7;
  const auto check_counting = [](uint32_t characters) {
    return kExpandedBit | (211 * (characters - 4) + 100);
  };
  struct Case {
    uint32_t check;
    int32_t sequence;
    std::string text_start;
  };
  const Case cases[] = {
      {check_counting(4), 0, ""},  // whole: its text follows from the data characters
      {check_counting(16), 2, "GS1 Databar (Expanded): 2 triplets|"},
      {check_counting(22), 2, "GS1 Databar (Expanded): 2 triplets|"},
      // 6 characters have finders A1 B2 B1, which do not begin with A1 A2.
      {check_counting(6), kTextInvalidSequence, "Invalid GS1 Databar (Expanded)|"},
      {kUndecoded, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    const std::vector<uint32_t> cw = {kGuard, c.check, A1, E, E, A2, E, kGuard};
    const Codewords list{cw.data(), static_cast<uint32_t>(cw.size())};
    int32_t finders = 0;
    EXPECT_EQ(rss_check_sequence(list, &finders), c.sequence);
    EXPECT_EQ(finders, 2);
    uint8_t buf[200];
    TextBuffer t{0, sizeof buf, buf};
    rss_build_text(t, list);
    const std::string text(reinterpret_cast<char*>(buf), t.count);
    if (!c.text_start.empty()) {
      EXPECT_EQ(text, c.text_start);
      EXPECT_EQ(rss_parity_calc(list, CODESTR{}), CDNOCHK);
    } else if (c.check != kUndecoded) {
      EXPECT_NE(rss_parity_calc(list, CODESTR{}), CDNOCHK);
    }
  }
}

TEST(RssJoin, RowsOfDifferentSymbolsOrTooManyFindersAreNotJoined) {
  using namespace rss;
  const uint32_t A1 = kPatternBit | kExpandedBit | 0, A2 = A1 | kReversedBit,
                 B1 = kPatternBit | kExpandedBit | 1, B2 = B1 | kReversedBit;
  const uint32_t E = kExpandedBit | 7;
  Record overall;
  Record g[2];
  fill(g[0], {kGuard, E, A1, E, E, A2, E, kGuard});
  fill(g[1], {kGuard, E, B1, E, E, B2, E, kGuard});
  CODEINFO_T infos[2] = {g[0].info, g[1].info};
  bool won[2] = {};
  EXPECT_EQ(rss_join_rows(overall.info, won, infos, 2), 2);
  EXPECT_EQ(overall.str(), "GS-1 Databar (Expanded): 2 rows|");
  // Two rows claiming different neighbours of the same finder contradict.
  fill(g[1], {kGuard, E + 1, A1, E, E, A2, E, kGuard});
  infos[1] = g[1].info;
  EXPECT_EQ(rss_join_rows(overall.info, won, infos, 2), 1);
  // A hostile list of 40 finders is neither a sequence nor a joinable row.
  std::vector<uint32_t> many(60, A1);
  many[0] = kGuard;
  fill(g[1], many);
  infos[1] = g[1].info;
  EXPECT_NE(rss_join_rows(overall.info, won, infos, 2), 0);
  EXPECT_EQ(overall.str().back(), '|');
}

}  // namespace
}  // namespace gradex
