// The symbol synthesiser: turns a symbol encoded by zint (the independent reference
// encoder) into what a reader delivers, either as element widths in timer units for the
// element ring or as a stream of reflectance samples of one sweep.
//
//   Symbol s = encode(Symbology::kCode39, "ABC");
//   Runs r = two_width(runs(s), 2.5);                  // narrow 1 X, wide 2.5 X
//   std::vector<Element> e = elements(r, {.x = 320, .last = Last::kTimeout});
//   Sweep w = sweep(r, {.samples_per_module = 6.5, .aperture = 0.8});
//   std::vector<std::uint8_t> bytes = w.u8();
//
// Everything is deterministic: the same arguments (including the seeds) give the same
// output.  Invalid arguments throw std::invalid_argument or std::out_of_range; a symbol zint
// refuses comes back with its error text instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

// The symbologies the core decodes, each mapped onto one zint symbology.
enum class Symbology {
  kEan13,  // 12 or 13 digits, optional "+NN" or "+NNNNN" add-on
  kEan8,   // 7 or 8 digits, optional add-on
  kUpcA,   // 11 or 12 digits, optional add-on
  kUpcE,   // 6 to 8 digits, optional add-on
  kCode39,
  kItf,  // Interleaved 2 of 5
  kItf14,
  kCodabar,  // data includes the start and stop characters, e.g. "A123B"
  kCode128,
  kGs1_128,  // GS1 data, e.g. "[01]98898765432106"
  kCode93,
  kMsi,  // option_2 0..4 selects the check digits
  kDataBarOmni,
  kDataBarTruncated,  // same modules as omnidirectional, reduced height
  kDataBarStacked,
  kDataBarStackedOmni,
  kDataBarLimited,
  kDataBarExpanded,         // GS1 data
  kDataBarExpandedStacked,  // GS1 data; option_2 = segment pairs per row
};

// Readable name of a symbology ("EAN-13", "Code 39", ...), for test output.
std::string_view name(Symbology symbology);

struct EncodeOptions {
  std::optional<int> option_1{};  // zint's option_1..3, passed on only when set
  std::optional<int> option_2{};
  std::optional<int> option_3{};
  bool gs1 = false;      // zint GS1 input mode ("[AI]data"); implied by GS1-128 and Expanded
  bool show_hrt = true;  // zint's human-readable text
};

// One encoded symbol: zint's module matrix as it came out, no quiet zones added.
struct Symbol {
  std::string error;    // zint's error text when it refused the data; empty on success
  std::string warning;  // zint's warning text, if any
  std::string text;     // zint's human-readable text (with check characters it computed)
  int width = 0;        // modules per row
  std::vector<std::vector<bool>> rows;  // rows[r][m]: module m of row r is dark
  std::vector<float> row_heights;       // zint's row heights (0 = default height)

  bool ok() const { return error.empty(); }
  // The rows that carry a symbol row, skipping the one-module-high separator rows zint
  // puts between the rows of stacked GS1 DataBar symbols.
  std::vector<int> data_rows() const;
};

Symbol encode(Symbology symbology, std::string_view data, const EncodeOptions& options = {});

// One row as alternating element widths in X, starting and ending with a bar; the light
// modules of zint's row before the first and after the last bar are counted apart (they
// become part of the quiet zones).  Widths are whole modules until re-scaled.
struct Runs {
  std::vector<double> widths;  // widths[0], widths[2], ... bars; widths[1], ... spaces
  double light_before = 0;     // light modules of the row before its first bar
  double light_after = 0;      // light modules of the row after its last bar
};

// Throws std::out_of_range for a row that does not exist (or a symbol zint refused) and
// std::invalid_argument for a row without any dark module.
Runs runs(const Symbol& symbol, int row = 0);

// Re-scales a two-width row (Code 39, ITF, Codabar, MSI): zint draws a fixed ratio; each
// run is classified as narrow or wide against the row's narrow and wide module counts and
// becomes 1 X or `ratio` X.  The light modules outside the bars stay as they are.  Throws
// std::invalid_argument when the row has more than two widths or ratio <= 1.
Runs two_width(const Runs& runs, double ratio);

// How the symbol lies on the paper, in modules (X).  Print gain moves every edge by
// gain / 2 X away from its bar, so bars grow and spaces shrink by gain X and the total
// length stays the same.  Jitter moves every edge by a uniform amount in [-jitter, +jitter]
// X, drawn from a generator seeded with `seed`.  Next to a light margin of no width there
// is no edge, so that side of the outer bar stays put.  Throws std::invalid_argument when
// gain and jitter leave an element without width.
struct Print {
  double quiet_before = 10.0;  // light margin added before zint's row
  double quiet_after = 10.0;   // light margin added after zint's row
  double gain = 0.0;
  double jitter = 0.0;
  std::uint32_t seed = 1;
};

// Element types in the element ring.
enum ElementType : std::uint8_t {
  kDark = 0,       // dark element, ended by a rising edge
  kLight = 1,      // light element, ended by a falling edge (quiet zones too)
  kTimeout = 2,    // no edge for the time-out length
  kScanStart = 3,  // first element of a detection pass
  kScanEnd = 4,    // last element of a pass
};

struct Element {
  std::uint16_t width;  // timer units
  std::uint8_t type;    // ElementType
  bool operator==(const Element&) const = default;
};

// What follows the trailing quiet zone.
enum class Last { kNothing, kTimeout, kScanEnd };

struct ElementOptions {
  double x = 320.0;  // timer units per X (10 samples at timer divisor 32)
  Print print{};
  bool reversed = false;    // swept from the other side: the elements in reverse order
  bool scan_start = false;  // a scan-start element (width 0) first
  Last last = Last::kNothing;
  std::uint16_t timeout_width = 8192;  // width of a closing time-out element
};

// Element widths in timer units: leading quiet zone (light), bars and spaces, trailing
// quiet zone (light), framed as asked.  A quiet zone of no width is left out.  Edge
// positions are rounded to whole timer units, so the widths add up to the rounded total
// length.  Throws std::out_of_range when a width does not fit 16 bits or rounds to 0.
std::vector<Element> elements(const Runs& runs, const ElementOptions& options = {});

// A mark printed over the symbol: a spot (dark, in a space) or a void (light, in a bar).
// Its reflectance is light - depth * (light - dark) for a spot and dark + depth * (light -
// dark) for a void; a spot never lightens and a void never darkens what lies under it.
struct Mark {
  enum Kind { kSpot, kVoid } kind = kSpot;
  double at = 0.0;     // start, in modules from module 0 of zint's row (before gain/jitter)
  double width = 1.0;  // modules
  double depth = 1.0;  // 0..1 of the symbol's contrast
};

enum class Blur { kGaussian, kBox };

struct SweepOptions {
  double samples_per_module = 10.0;  // may be fractional
  Print print{};
  double light = 230.0;  // reflectance of spaces and quiet zones, in the output's scale
  double dark = 20.0;    // reflectance of bars (16-bit full scale is 65280 = 255 * 256)
  Blur blur = Blur::kGaussian;
  double aperture = 0.0;  // blur width in modules: Gaussian full width at half maximum, or
                          // box width; 0 = no blur
  double noise = 0.0;     // standard deviation of additive Gaussian noise, output scale
  std::vector<Mark> marks{};
  bool reversed = false;  // swept from the other side: the forward samples in reverse
};

// One rendered sweep.  Sample i covers [i, i + 1) in sample units and holds the mean
// reflectance over it, so edges at fractional positions are exact on average; blur and
// noise follow.  The sweep has ceil(total modules * samples per module) samples, where the
// total counts both quiet zones and zint's whole row; any part of the last sample beyond
// the total is light.
struct Sweep {
  std::vector<double> reflectance;         // one value per sample, in sweep order
  std::vector<double> edges;               // ideal edge positions in samples, in sweep order
  std::vector<double> widths;              // element widths in samples between sample 0, the edges
                                           // and the sweep end: light margin, bar, space, ...
  bool starts_dark = false;                // the first element is a bar (no light margin before it)
  std::vector<std::uint8_t> u8() const;    // rounded, clamped to 0..255
  std::vector<std::uint16_t> u16() const;  // rounded, clamped to 0..65535
};

Sweep sweep(const Runs& runs, const SweepOptions& options = {});

// An ideal print on the 16-bit scale: 10 samples per module, 5 % dark and 85 %
// light, slight blur (0.2 X), 15-module quiet zones.
SweepOptions ideal_sweep_options(bool reversed = false);

}  // namespace synth
