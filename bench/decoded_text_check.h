// What a benchmark's sweeps decoded, checked after its loop so that a faster
// but wrong build cannot look good: a sweep of a symbol must decode, every
// time, to the text zint encoded; a sweep that holds no symbol must give the
// same result every time (nothing, or one and the same chance decode, which
// the "decoded" counter shows).  A check that fails turns the benchmark's
// time into an error.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "gradex.h"
#include "support/zint_text.h"

namespace bench {

class DecodedTextCheck {
 public:
  // Every sweep must decode to zint's `text`.
  void expect(std::string text) { start(std::move(text)); }
  // The sweeps hold no symbol: each must give what the first gave.
  void expect_repeatable() { start(std::nullopt); }

  // Called from the decode callback with each scan the core decoded.
  void decoded(const BARCODE_T& bc) {
    const std::string text = gradex::testing::decoded_text(bc);
    if (!expected_) {
      if (!first_) first_ = text;
      if (text == *first_)
        ++matching_;
      else
        note_wrong(text);
    } else if (gradex::testing::same_text(text, *expected_)) {
      ++matching_;
    } else {
      note_wrong(text);
    }
  }

  // After the benchmark loop: reports an error unless each iteration's
  // sweep gave the result asked for.
  void judge(benchmark::State& state) {
    const auto sweeps = static_cast<int64_t>(state.iterations());
    state.counters["decoded"] = sweeps > 0 ? static_cast<double>(matching_ + wrong_) / sweeps : 0;
    const std::string wanted = expected_ ? *expected_ : first_.value_or("");
    if (wrong_ > 0) {
      message_ = std::to_string(wrong_) + " scans decoded to \"" + wrong_text_ + "\" where " +
                 (expected_ ? "zint encoded \"" : "the first sweep gave \"") + wanted + "\"";
    } else if ((expected_ || matching_ > 0) && matching_ != sweeps) {
      message_ = std::to_string(sweeps - matching_) + " of " + std::to_string(sweeps) +
                 " sweeps did not decode to \"" + wanted + "\"";
    } else {
      return;
    }
    state.SkipWithError(message_.c_str());
  }

 private:
  void start(std::optional<std::string> expected) {
    expected_ = std::move(expected);
    first_.reset();
    matching_ = wrong_ = 0;
    wrong_text_.clear();
  }
  void note_wrong(const std::string& text) {
    if (wrong_++ == 0) wrong_text_ = text;
  }

  std::optional<std::string> expected_;  // zint's text; nothing: no symbol
  std::optional<std::string> first_;     // without a symbol: what the first sweep decoded
  int64_t matching_ = 0;
  int64_t wrong_ = 0;
  std::string wrong_text_;
  std::string message_;
};

}  // namespace bench
