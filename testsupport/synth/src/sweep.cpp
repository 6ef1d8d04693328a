// Reflectance samples of one sweep: area sampling of the printed row, then the reader's
// aperture blur and noise.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "layout.h"
#include "synth/synth.h"

namespace synth {
namespace {

// The layout scaled from modules to samples; samples is the count of whole samples in the sweep.
struct Mapped {
  std::vector<double> boundaries;  // element boundaries in samples
  double row_start = 0;            // module 0 of zint's row, in samples
  int samples = 0;
};

Mapped map_to_samples(const detail::Layout& layout, double samples_per_module) {
  Mapped mapped;
  for (double b : layout.boundaries) mapped.boundaries.push_back(b * samples_per_module);
  mapped.row_start = layout.row_start * samples_per_module;
  // A product that is whole up to rounding error must not gain an extra sample.
  mapped.samples = static_cast<int>(std::ceil(mapped.boundaries.back() - 1e-9));
  if (mapped.samples < 1) throw std::invalid_argument("the sweep has no samples");
  // Snapping boundaries that lie within rounding error of the end makes the last boundary equal
  // samples exactly, which edges_of and the starts_dark tests in sweep() compare against.
  for (double& b : mapped.boundaries) {
    if (std::abs(b - mapped.samples) < 1e-9) b = mapped.samples;
  }
  return mapped;
}

// Reflectance of the printed row at sample position p (bars and spaces only).
double printed(const Mapped& m, double p, const SweepOptions& o) {
  // upper_bound finds the first boundary past p, and the element before it holds p. Odd elements
  // are bars because element 0 is the leading margin. A position at or past the last boundary
  // reads as light.
  const auto after = std::upper_bound(m.boundaries.begin(), m.boundaries.end(), p);
  const auto element = after - m.boundaries.begin() - 1;
  const bool bar = after != m.boundaries.end() && element % 2 == 1;
  return bar ? o.dark : o.light;
}

// Marks are placed in modules from zint's module 0. A spot caps the value at light minus depth
// times contrast, and any other kind raises it to at least dark plus depth times contrast. For
// example, light 200, dark 20 and depth 0.5 cap a spot at 110.
double with_marks(double value, double p, const Mapped& m, const SweepOptions& o) {
  const double spm = o.samples_per_module;
  const double contrast = o.light - o.dark;
  for (const Mark& mark : o.marks) {
    const double start = m.row_start + mark.at * spm;
    // A mark covers the half-open span [start, start + width).
    if (p < start || p >= start + mark.width * spm) continue;
    value = mark.kind == Mark::kSpot ? std::min(value, o.light - mark.depth * contrast)
                                     : std::max(value, o.dark + mark.depth * contrast);
  }
  return value;
}

// Every position where the reflectance may change: element boundaries and mark ends.
std::vector<double> breakpoints(const Mapped& m, const SweepOptions& o) {
  // Between consecutive points the reflectance is constant, so area_sample may evaluate each
  // segment at its midpoint. Clamping to [0, samples] and removing duplicates keeps marks outside
  // the sweep from adding segments.
  std::vector<double> points = m.boundaries;
  for (const Mark& mark : o.marks) {
    const double start = m.row_start + mark.at * o.samples_per_module;
    points.push_back(start);
    points.push_back(start + mark.width * o.samples_per_module);
  }
  points.push_back(0.0);
  points.push_back(m.samples);
  for (double& p : points) p = std::clamp(p, 0.0, static_cast<double>(m.samples));
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

// Sample i holds the mean reflectance over [i, i + 1).
std::vector<double> area_sample(const Mapped& m, const SweepOptions& o) {
  std::vector<double> samples(m.samples, 0.0);
  const std::vector<double> points = breakpoints(m, o);
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    const double p = points[k], q = points[k + 1];
    const double mid = (p + q) / 2;
    const double value = with_marks(printed(m, mid, o), mid, m, o);
    const int last = std::min(m.samples, static_cast<int>(std::ceil(q)));
    for (int i = static_cast<int>(p); i < last; ++i) {
      // Each segment adds its value times its overlap with cell [i, i + 1). Since cells are one
      // sample wide, the sum is the mean; for example, segment [2.3, 3.6) gives 0.7 of its value
      // to sample 2 and 0.6 to sample 3.
      samples[i] += value * (std::min(q, i + 1.0) - std::max(p, static_cast<double>(i)));
    }
  }
  return samples;
}

// Weight of each sample offset -radius..radius: the aperture's response integrated over
// the sample's cell, normalised to a sum of 1.
std::vector<double> blur_kernel(Blur blur, double width) {
  std::vector<double> kernel;
  if (blur == Blur::kGaussian) {
    // width is taken as the full width at half maximum, which is 2 sqrt(2 ln 2) sigma. Each weight
    // is the Gaussian mass over the cell [j - 0.5, j + 0.5].
    const double sigma = width / (2.0 * std::sqrt(2.0 * std::numbers::ln2));
    const int radius = static_cast<int>(std::ceil(4.0 * sigma)) + 1;
    const auto cdf = [&](double t) { return 0.5 * std::erfc(-t / (sigma * std::numbers::sqrt2)); };
    for (int j = -radius; j <= radius; ++j) kernel.push_back(cdf(j + 0.5) - cdf(j - 0.5));
  } else {
    // Box aperture: each weight is the overlap of the cell with [-width/2, width/2]. For example,
    // width 2 gives radius 2 and weights 0, 0.5, 1, 0.5, 0, normalised to 0.25, 0.5, 0.25.
    const int radius = static_cast<int>(std::ceil(width / 2.0 + 0.5));
    for (int j = -radius; j <= radius; ++j) {
      kernel.push_back(std::max(0.0, std::min(j + 0.5, width / 2) - std::max(j - 0.5, -width / 2)));
    }
  }
  // Normalising keeps a flat reflectance unchanged by the blur.
  double sum = 0;
  for (double w : kernel) sum += w;
  for (double& w : kernel) w /= sum;
  return kernel;
}

// Convolution; beyond the ends the first and last samples continue.
std::vector<double> blur(const std::vector<double>& in, const std::vector<double>& kernel) {
  const int n = static_cast<int>(in.size());
  // Both kernels have 2 radius + 1 entries, so half the size is the radius.
  const int radius = static_cast<int>(kernel.size() / 2);
  std::vector<double> out(n, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = -radius; j <= radius; ++j) {
      out[i] += kernel[j + radius] * in[std::clamp(i + j, 0, n - 1)];
    }
  }
  return out;
}

// The negated comparisons also refuse NaN.
void check(const SweepOptions& o) {
  if (!(o.samples_per_module > 0)) throw std::invalid_argument("samples per module must be > 0");
  if (!(o.light >= o.dark)) throw std::invalid_argument("light must not be darker than dark");
  if (!(o.aperture >= 0 && o.noise >= 0)) {
    throw std::invalid_argument("aperture and noise must not be negative");
  }
  for (const Mark& mark : o.marks) {
    if (!(mark.width > 0 && mark.depth >= 0 && mark.depth <= 1)) {
      throw std::invalid_argument("a mark needs a positive width and a depth in 0..1");
    }
  }
}

// Keeps interior boundaries strictly inside the sweep, in increasing order. Edges of an empty
// margin, at 0 or at samples, are dropped.
std::vector<double> edges_of(const Mapped& m) {
  std::vector<double> edges;
  for (std::size_t k = 1; k + 1 < m.boundaries.size(); ++k) {
    const double e = m.boundaries[k];
    if (e > 0 && e < m.samples && (edges.empty() || e > edges.back())) edges.push_back(e);
  }
  return edges;
}

}  // namespace

// Lays out the row, area-samples it, then blurs it and adds noise. Edges and widths come from the
// exact boundaries, not from the blurred samples, and reversal is applied last to every output.
Sweep sweep(const Runs& runs, const SweepOptions& options) {
  check(options);
  const Mapped mapped =
      map_to_samples(detail::lay_out(runs, options.print), options.samples_per_module);

  Sweep result;
  result.reflectance = area_sample(mapped, options);
  // The aperture is given in modules; the kernels take their width in samples.
  const double aperture = options.aperture * options.samples_per_module;
  if (aperture > 0)
    result.reflectance = blur(result.reflectance, blur_kernel(options.blur, aperture));
  if (options.noise > 0) {
    // Its own stream, so that adding noise leaves the jitter of the same seed unchanged.
    detail::Random random(options.print.seed ^ 0x9E3779B9u);
    for (double& r : result.reflectance) r += options.noise * random.normal();
  }
  result.edges = edges_of(mapped);
  // An empty leading margin means the sweep opens on a bar.
  result.starts_dark = mapped.boundaries[1] == 0;

  // Widths run from 0 to the first edge, between edges, and from the last edge to the end; for
  // example, edges {3, 7} in 10 samples give {3, 4, 3}.
  const double n = mapped.samples;
  double previous = 0;
  for (double e : result.edges) {
    result.widths.push_back(e - previous);
    previous = e;
  }
  result.widths.push_back(n - previous);
  if (options.reversed) {
    std::reverse(result.reflectance.begin(), result.reflectance.end());
    std::reverse(result.widths.begin(), result.widths.end());
    std::reverse(result.edges.begin(), result.edges.end());
    // Mirroring puts an edge at 3 of 10 samples at 7.
    for (double& e : result.edges) e = n - e;
    // Once reversed, the sweep opens dark when the trailing margin was empty.
    result.starts_dark = mapped.boundaries[mapped.boundaries.size() - 2] == n;
  }
  return result;
}

// Rounds each value and saturates it at 0 and 255, so noise that goes past either end is clipped.
std::vector<std::uint8_t> Sweep::u8() const {
  std::vector<std::uint8_t> out;
  out.reserve(reflectance.size());
  for (double r : reflectance)
    out.push_back(static_cast<std::uint8_t>(std::clamp(std::round(r), 0.0, 255.0)));
  return out;
}

std::vector<std::uint16_t> Sweep::u16() const {
  std::vector<std::uint16_t> out;
  out.reserve(reflectance.size());
  for (double r : reflectance) {
    out.push_back(static_cast<std::uint16_t>(std::clamp(std::round(r), 0.0, 65535.0)));
  }
  return out;
}

// Light and dark are scaled for u16(). The options also set 15-module quiet zones on both sides
// and an aperture of a fifth of a module.
SweepOptions ideal_sweep_options(bool reversed) {
  SweepOptions o;
  o.samples_per_module = 10;
  o.light = 0.85 * 65280;
  o.dark = 0.05 * 65280;
  o.aperture = 0.2;
  o.print.quiet_before = 15;
  o.print.quiet_after = 15;
  o.reversed = reversed;
  return o;
}

}  // namespace synth
