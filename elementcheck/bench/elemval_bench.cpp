// Element strings analysed per second over a mixed set of valid and invalid strings.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "elemval.h"
#include "local_date.h"

namespace {

const std::vector<std::string>& mixed_strings() {
  static const std::vector<std::string> strings = {
      "0109501101020917\x80"
      "17190508",                          // FNC1 after a predefined-length AI
      "01095011010209171719050810ABC123",  // GTIN, expiry, batch
      "00106141410000000019",              // SSCC
      "00106141410000000012",              // SSCC with a wrong check digit
      "10ABC\x80"
      "21XYZ",                         // two variable-length fields
      "10ABC\x1D",                     // GS and a trailing separator
      "8912",                          // unknown text, then AI 91
      "2351234",                       // AI 23n too short
      "3103000150",                    // net weight 0.15 kg
      "(01)09501101020917(17)190508",  // brackets
      "3912978123\x80"
      "4220564230560760",  // amount with currency, countries
      "8008190508123\x80"
      "8101012345122080030123456789012ABC",
      "7003190508129910ABCDEFGHIJKLMNOPQRSTUVWXYZ",
      "0109501101020917022345678901234524201234",  // exclusive pair and 242
      "11191301\x80"
      "12190532",                    // bad dates
      "90Company text with blank#",  // disallowed characters
  };
  return strings;
}

void BM_AnalyseMixedStrings(benchmark::State& state) {
  elemval::set_local_date_for_testing(elemval::CalendarDate{2019, 5, 8});
  constexpr std::size_t kRecords = 64;
  std::array<AI_ITEM, kRecords> items{};
  std::array<AI_FIELDS, kRecords> fields{};
  std::array<unsigned char, 1 + 3 * kRecords> out{};
  const auto& strings = mixed_strings();
  for (auto _ : state) {
    for (const auto& text : strings) {
      const int32_t count =
          AI_AnalyseStart(text.c_str(), items.data(), fields.data(), out.data(), 0);
      benchmark::DoNotOptimize(count);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * strings.size()));
  state.SetLabel("element strings");
  for (auto& record : fields) std::free(record.subfields);
  elemval::set_local_date_for_testing(std::nullopt);
}

BENCHMARK(BM_AnalyseMixedStrings);

}  // namespace

BENCHMARK_MAIN();
