/*
 * Produces the sweep stream a reader delivers: it either renders one row of a synthesised barcode
 * with the synth library, or replays sweeps parsed from a length-prefixed file. open_sweeps
 * dispatches on the plan's source to open_synth or open_recorded. Each of these checks its input
 * up front and returns null with `error` set on failure. The resulting SweepSource builds every
 * sweep(index) as a fresh vector, so indexes can be asked for in any order, and both kinds wipe
 * the sweeps that the faults mark as undecodable.
 */
#include "sweeps.h"

#include <synth/synth.h>

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>

#include "platform/files.h"

namespace reader {

namespace {

// Cap on samples per sweep: longer synthesised sweeps are cut to it, and a recorded record longer
// than it makes the whole file malformed.
constexpr size_t kMaxSweep = 65536;
// Stream length of a synthesised source when the plan's count is negative.
constexpr long kDefaultCount = 60;

struct NamedSymbology {
  std::string_view name;
  synth::Symbology symbology;
  // Marks symbologies drawn with only narrow and wide elements; for these alone the plan's ratio
  // re-scales the runs.
  bool two_width;
};

// Searched linearly by exact name in open_synth; a name not listed is refused as unknown.
constexpr std::array<NamedSymbology, 19> kSymbologies{{
    {"ean13", synth::Symbology::kEan13, false},
    {"ean8", synth::Symbology::kEan8, false},
    {"upca", synth::Symbology::kUpcA, false},
    {"upce", synth::Symbology::kUpcE, false},
    {"code39", synth::Symbology::kCode39, true},
    {"itf", synth::Symbology::kItf, true},
    {"itf14", synth::Symbology::kItf14, true},
    {"codabar", synth::Symbology::kCodabar, true},
    {"code128", synth::Symbology::kCode128, false},
    {"gs1-128", synth::Symbology::kGs1_128, false},
    {"code93", synth::Symbology::kCode93, false},
    {"msi", synth::Symbology::kMsi, true},
    {"databar", synth::Symbology::kDataBarOmni, false},
    {"databar-truncated", synth::Symbology::kDataBarTruncated, false},
    {"databar-stacked", synth::Symbology::kDataBarStacked, false},
    {"databar-stacked-omni", synth::Symbology::kDataBarStackedOmni, false},
    {"databar-limited", synth::Symbology::kDataBarLimited, false},
    {"databar-expanded", synth::Symbology::kDataBarExpanded, false},
    {"databar-expanded-stacked", synth::Symbology::kDataBarExpandedStacked, false},
}};

// The index is 0-based but counted from 1: with undecodable_every = 3, indexes 2, 5, 8 are marked.
// Zero or a negative value marks nothing.
bool undecodable(const Faults& f, size_t index) {
  return f.undecodable_every > 0 && (index + 1) % static_cast<size_t>(f.undecodable_every) == 0;
}

// Wipes the middle third of a sweep out to its lightest sample.
void wipe_middle(std::vector<uint8_t>& s) {
  if (s.empty()) return;
  const uint8_t light = *std::max_element(s.begin(), s.end());
  // Integer thirds: 9 samples wipe indexes 3..5, and 2 samples wipe index 0 only.
  std::fill(s.begin() + static_cast<long>(s.size() / 3),
            s.begin() + static_cast<long>(2 * s.size() / 3), light);
}

class SynthSweeps final : public SweepSource {
 public:
  SynthSweeps(synth::Runs runs, const SweepPlan& plan, const Faults& faults)
      : runs_(std::move(runs)), plan_(plan), faults_(faults) {}
  size_t count() const override {
    // Zero gives an empty stream.
    return static_cast<size_t>(plan_.count < 0 ? kDefaultCount : plan_.count);
  }
  std::vector<uint8_t> sweep(size_t index) const override {
    synth::SweepOptions o;
    o.samples_per_module = plan_.module_samples;
    // The plan gives light and dark as fractions of full scale; the 8-bit output wants 0..255.
    o.light = plan_.light * 255;
    o.dark = plan_.dark * 255;
    o.aperture = plan_.blur;
    o.noise = plan_.noise;
    o.print.quiet_before = o.print.quiet_after = plan_.quiet;
    // A per-index seed makes each sweep's jitter differ while the same index always renders the
    // same samples.
    o.print.seed = plan_.seed + static_cast<uint32_t>(index);
    o.reversed = plan_.alternate && index % 2 == 1;
    std::vector<uint8_t> s = synth::sweep(runs_, o).u8();
    // Cut before the wipe, so the wiped third is a third of what is delivered.
    if (s.size() > kMaxSweep) s.resize(kMaxSweep);
    if (undecodable(faults_, index)) wipe_middle(s);
    return s;
  }

 private:
  synth::Runs runs_;
  SweepPlan plan_;
  Faults faults_;
};

class RecordedSweeps final : public SweepSource {
 public:
  RecordedSweeps(std::vector<std::vector<uint8_t>> sweeps, long count, const Faults& faults)
      : sweeps_(std::move(sweeps)), count_(count), faults_(faults) {}
  // A longer stream than recorded starts over from the first sweep.
  size_t count() const override {
    // A negative count plays each recorded sweep once.
    return count_ < 0 ? sweeps_.size() : static_cast<size_t>(count_);
  }
  std::vector<uint8_t> sweep(size_t index) const override {
    // Copied, so wiping never alters the stored sweep; sweeps_ is non-empty because open_recorded
    // refuses an empty file.
    std::vector<uint8_t> s = sweeps_[index % sweeps_.size()];
    if (undecodable(faults_, index)) wipe_middle(s);
    return s;
  }

 private:
  std::vector<std::vector<uint8_t>> sweeps_;
  long count_;
  Faults faults_;
};

std::unique_ptr<SweepSource> open_synth(const SweepPlan& plan, const Faults& faults,
                                        std::string& error) {
  auto it = std::find_if(kSymbologies.begin(), kSymbologies.end(),
                         [&](const NamedSymbology& n) { return n.name == plan.symbology; });
  if (it == kSymbologies.end()) {
    error = "unknown symbology " + plan.symbology;
    return nullptr;
  }
  try {
    synth::Symbol symbol = synth::encode(it->symbology, plan.data);
    if (!symbol.ok()) {
      error = "cannot encode " + plan.data + ": " + symbol.error;
      return nullptr;
    }
    // plan.row indexes these data rows, not zint's raw rows.
    const std::vector<int> rows = symbol.data_rows();
    if (plan.row < 0 || static_cast<size_t>(plan.row) >= rows.size()) {
      error = "the symbol has no row " + std::to_string(plan.row);
      return nullptr;
    }
    synth::Runs runs = synth::runs(symbol, rows[static_cast<size_t>(plan.row)]);
    // A ratio of zero or below keeps zint's drawn ratio; a ratio in (0, 1] makes two_width throw,
    // which the catch below reports.
    if (it->two_width && plan.ratio > 0) runs = synth::two_width(runs, plan.ratio);
    auto source = std::make_unique<SynthSweeps>(std::move(runs), plan, faults);
    (void)source->sweep(0);  // settings the renderer refuses fail here, not mid-stream
    return source;
  } catch (const std::exception& e) {
    error = std::string("cannot synthesise the sweeps: ") + e.what();
    return nullptr;
  }
}

std::unique_ptr<SweepSource> open_recorded(const SweepPlan& plan, const Faults& faults,
                                           std::string& error) {
  // Files over 1 GiB are not read.
  std::optional<std::string> bytes = platform::read_file(plan.file, size_t{1} << 30);
  if (!bytes) {
    error = "cannot read the recorded sweeps " + plan.file;
    return nullptr;
  }
  std::vector<std::vector<uint8_t>> sweeps;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes->data());
  size_t at = 0;
  while (at < bytes->size()) {
    // Leftover bytes too few for a length leave `at` short of the end, so the file is refused
    // below.
    if (bytes->size() - at < 4) break;
    // The top byte is widened before shifting, because a uint8_t promotes to int and shifting it
    // left by 24 could overflow.
    const uint32_t n = p[at] | p[at + 1] << 8 | p[at + 2] << 16 | static_cast<uint32_t>(p[at + 3]) << 24;
    at += 4;
    // size - at cannot wrap, since `at` never passes size here; pushing `at` past the end forces
    // the malformed check.
    if (n == 0 || n > kMaxSweep || n > bytes->size() - at) {
      at = bytes->size() + 1;
      break;
    }
    sweeps.emplace_back(p + at, p + at + n);
    at += n;
  }
  // The records must end exactly at the end of the file. An empty file yields no sweeps and is
  // refused, which also keeps RecordedSweeps' modulo away from zero.
  if (at != bytes->size() || sweeps.empty()) {
    error = "malformed recorded sweeps " + plan.file;
    return nullptr;
  }
  return std::make_unique<RecordedSweeps>(std::move(sweeps), plan.count, faults);
}

}  // namespace

std::unique_ptr<SweepSource> open_sweeps(const SweepPlan& plan, const Faults& faults,
                                         std::string& error) {
  // Any source other than kSynth is read as recorded.
  return plan.source == SweepPlan::Source::kSynth ? open_synth(plan, faults, error)
                                                  : open_recorded(plan, faults, error);
}

}  // namespace reader
