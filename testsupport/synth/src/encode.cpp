// Encoding through zint and reading its module matrix.
#include <zint.h>

#include <algorithm>
#include <memory>
#include <string>

#include "synth/synth.h"

namespace synth {
namespace {

struct ZintSymbology {
  Symbology symbology;
  int zint_id;
  std::string_view name;
};

constexpr ZintSymbology kSymbologies[] = {
    {Symbology::kEan13, BARCODE_EANX, "EAN-13"},
    {Symbology::kEan8, BARCODE_EANX, "EAN-8"},
    {Symbology::kUpcA, BARCODE_UPCA, "UPC-A"},
    {Symbology::kUpcE, BARCODE_UPCE, "UPC-E"},
    {Symbology::kCode39, BARCODE_CODE39, "Code 39"},
    {Symbology::kItf, BARCODE_C25INTER, "ITF"},
    {Symbology::kItf14, BARCODE_ITF14, "ITF-14"},
    {Symbology::kCodabar, BARCODE_CODABAR, "Codabar"},
    {Symbology::kCode128, BARCODE_CODE128, "Code 128"},
    {Symbology::kGs1_128, BARCODE_GS1_128, "GS1-128"},
    {Symbology::kCode93, BARCODE_CODE93, "Code 93"},
    {Symbology::kMsi, BARCODE_MSI_PLESSEY, "MSI"},
    {Symbology::kDataBarOmni, BARCODE_DBAR_OMN, "GS1 DataBar Omnidirectional"},
    {Symbology::kDataBarTruncated, BARCODE_DBAR_OMN, "GS1 DataBar Truncated"},
    {Symbology::kDataBarStacked, BARCODE_DBAR_STK, "GS1 DataBar Stacked"},
    {Symbology::kDataBarStackedOmni, BARCODE_DBAR_OMNSTK, "GS1 DataBar Stacked Omnidirectional"},
    {Symbology::kDataBarLimited, BARCODE_DBAR_LTD, "GS1 DataBar Limited"},
    {Symbology::kDataBarExpanded, BARCODE_DBAR_EXP, "GS1 DataBar Expanded"},
    {Symbology::kDataBarExpandedStacked, BARCODE_DBAR_EXPSTK, "GS1 DataBar Expanded Stacked"},
};

const ZintSymbology& lookup(Symbology symbology) {
  return *std::find_if(std::begin(kSymbologies), std::end(kSymbologies),
                       [&](const ZintSymbology& s) { return s.symbology == symbology; });
}

// zint chooses EAN-13, EAN-8 or a lone add-on from the number of digits, so the digit count
// before any add-on is checked here: the wrong count must not silently give another symbol.
std::string ean_length_error(Symbology symbology, std::string_view data) {
  const std::size_t digits = data.substr(0, data.find('+')).size();
  if (symbology == Symbology::kEan13 && (digits < 12 || digits > 13)) {
    return "EAN-13 needs 12 or 13 digits before any add-on";
  }
  if (symbology == Symbology::kEan8 && (digits < 7 || digits > 8)) {
    return "EAN-8 needs 7 or 8 digits before any add-on";
  }
  return {};
}

bool module_is_dark(const zint_symbol& z, int row, int module) {
  // zint keeps each row as a bit string, least significant bit first.
  return (z.encoded_data[row][module / 8] >> (module % 8)) & 1;
}

void read_matrix(const zint_symbol& z, Symbol& symbol) {
  symbol.text = reinterpret_cast<const char*>(z.text);
  symbol.width = z.width;
  symbol.rows.assign(z.rows, std::vector<bool>(z.width));
  symbol.row_heights.assign(z.row_height, z.row_height + z.rows);
  for (int r = 0; r < z.rows; ++r) {
    for (int m = 0; m < z.width; ++m) symbol.rows[r][m] = module_is_dark(z, r, m);
  }
}

}  // namespace

std::string_view name(Symbology symbology) { return lookup(symbology).name; }

std::vector<int> Symbol::data_rows() const {
  std::vector<int> result;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    if (row_heights[r] != 1.0f) result.push_back(r);
  }
  return result;
}

Symbol encode(Symbology symbology, std::string_view data, const EncodeOptions& options) {
  Symbol symbol;
  // zint reads a length of 0 as "up to the terminating NUL", which a view need not have.
  symbol.error = data.empty() ? "no data to encode" : ean_length_error(symbology, data);
  if (!symbol.ok()) return symbol;

  std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> z(ZBarcode_Create(), ZBarcode_Delete);
  if (!z) {
    symbol.error = "zint could not create a symbol";
    return symbol;
  }
  z->symbology = lookup(symbology).zint_id;
  if (options.option_1) z->option_1 = *options.option_1;
  if (options.option_2) z->option_2 = *options.option_2;
  if (options.option_3) z->option_3 = *options.option_3;
  if (options.gs1) z->input_mode = GS1_MODE;
  z->show_hrt = options.show_hrt ? 1 : 0;
  // Truncated differs from omnidirectional only in its height (13 X instead of 33 X).
  if (symbology == Symbology::kDataBarTruncated) z->height = 13.0f;

  const int result = ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                     static_cast<int>(data.size()));
  if (result >= ZINT_ERROR) {
    symbol.error = z->errtxt[0] ? z->errtxt : "zint refused the data";
    return symbol;
  }
  if (result != 0) symbol.warning = z->errtxt;
  read_matrix(*z, symbol);
  return symbol;
}

}  // namespace synth
