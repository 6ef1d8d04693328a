// Writes the seed inputs of the sweep fuzz target: one synthesised sweep of
// each family, forwards and reversed, as the target reads its input (a
// six-byte header, then the samples).
//   sweep_seeds <folder>
#include <synth/synth.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Seed {
  synth::Symbology symbology;
  const char* data;
  double ratio;  // two-width ratio, 0 for the other symbologies
  synth::EncodeOptions options{};
};

const Seed kSeeds[] = {
    {synth::Symbology::kEan13, "590123412345+12", 0},
    {synth::Symbology::kEan8, "9638507", 0},
    {synth::Symbology::kUpcA, "03600029145", 0},
    {synth::Symbology::kUpcE, "1234567", 0},
    {synth::Symbology::kCode39, "CODE39", 3.0},
    {synth::Symbology::kItf, "5612", 2.5},
    {synth::Symbology::kCodabar, "A40156B", 3.0},
    {synth::Symbology::kCode128, "Code 128", 0},
    {synth::Symbology::kCode93, "CODE93", 0},
    {synth::Symbology::kMsi, "1234567", 2.0, {.option_2 = 1}},
    {synth::Symbology::kDataBarOmni, "0950110153000", 0},
    {synth::Symbology::kDataBarLimited, "1501234567890", 0},
    {synth::Symbology::kDataBarExpanded, "[01]98898765432106[3202]012345", 0},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sweep_seeds <folder>\n");
    return 2;
  }
  int index = 0;
  for (const Seed& s : kSeeds) {
    const synth::Symbol symbol = synth::encode(s.symbology, s.data, s.options);
    if (!symbol.ok()) {
      std::fprintf(stderr, "zint: %s\n", symbol.error.c_str());
      return 1;
    }
    synth::Runs runs = synth::runs(symbol);
    if (s.ratio > 0) runs = synth::two_width(runs, s.ratio);
    for (bool reversed : {false, true}) {
      synth::SweepOptions o;
      o.samples_per_module = 4 + index % 3;
      o.light = 0.85 * 255;
      o.dark = 0.05 * 255;
      o.aperture = 0.4;
      o.noise = index % 2 ? 2.0 : 0.0;
      o.reversed = reversed;
      const std::vector<uint8_t> samples = synth::sweep(runs, o).u8();
      // Header: 8-bit samples, salvaged scans kept on odd seeds; default
      // methods, or streaming method 5; one slot, then two.
      const uint8_t header[6] = {static_cast<uint8_t>(index % 2 ? 2 : 4),
                                 static_cast<uint8_t>(index % 4 == 3 ? 0x21 : 0), 2,
                                 static_cast<uint8_t>(index), 1, 2};
      const std::string path =
          std::string(argv[1]) + "/" + std::string(synth::name(s.symbology)) +
          (reversed ? "-reversed" : "-forwards");
      std::string file;
      for (char c : path) file += c == ' ' ? '_' : c;
      std::FILE* f = std::fopen(file.c_str(), "wb");
      if (f == nullptr) {
        std::perror(file.c_str());
        return 1;
      }
      std::fwrite(header, 1, sizeof header, f);
      std::fwrite(samples.data(), 1, samples.size(), f);
      std::fclose(f);
      ++index;
    }
  }
  return 0;
}
