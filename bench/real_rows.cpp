// Real photographs and scans of linear symbols, taken as grey rows, read by
// the library and by zxing-cpp the way the folder's README describes: 15
// rows evenly spread over the middle 60 % of the image, for the image as it
// is and turned by 90°, each row fed forwards and reversed as one sweep
// (scan-up-to 1, the default configuration, graded through the 150 µm
// aperture of EAN/UPC); zxing-cpp gets each row as a one-pixel-high image
// with the family's formats, at least one line, no try-harder, rotation or
// downscaling.  Rows lie at the rounded heights.
//
// An image is read when one of its sweeps gives the expected text with no
// decoder error bit (too-short and suboptimal packing tolerated), good when
// that sweep also grades DECODE 4.  The expected texts of the EAN/UPC
// families without add-on leave an add-on out (zxing-cpp read them with
// add-ons off): there a read of the expected main symbol with an add-on
// whose check is right counts as read, and is listed apart.  Printed: the
// per-family table, the images whose printed encodation is known wrong
// (apart from the table's verdicts), every wrong text without a decoder
// error, those reads with an add-on, and by symbology the sweeps on which
// such a wrong text stands with failed quiet zones (a fragment).  Run by
// hand:
//   real_rows [-i | -s IMAGE] [-r RESOLUTION] FOLDER
// -i prints one line per image instead, to compare before and after a
// change; -s prints every sweep of one image (folder/stem), ours and
// zxing-cpp's read side by side; -r gives the reader's resolution code (its
// aperture list, 100 by default).
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gradex.h"
#include "support/graded_reader.h"
#include "support/zint_text.h"

namespace {

// --- The folder -----------------------------------------------------------------

struct Family {
  const char* folder;  // folder name without its "-N" suffix
  const char* name;
  SYMB_E symbology;    // our symbology for the family
  ZXing::BarcodeFormats formats;
  bool addon;          // EAN/UPC with an add-on
};

// In the README's table order.  zxing-cpp 1.4 has no DataBar Limited reader.
const Family kFamilies[] = {
    {"codabar", "Codabar", CBAR, ZXing::BarcodeFormat::Codabar, false},
    {"code128", "Code 128", C128, ZXing::BarcodeFormat::Code128, false},
    {"code39", "Code 39", C39, ZXing::BarcodeFormat::Code39, false},
    {"code93", "Code 93", C93, ZXing::BarcodeFormat::Code93, false},
    {"databarltd", "DataBar Limited", RSS, ZXing::BarcodeFormat::None, false},
    {"ean13", "EAN-13", EAN, ZXing::BarcodeFormat::EAN13, false},
    {"ean13-extension", "EAN-13 + add-on", EAN, ZXing::BarcodeFormat::EAN13, true},
    {"ean8", "EAN-8", EAN, ZXing::BarcodeFormat::EAN8, false},
    {"itf", "ITF", ITF, ZXing::BarcodeFormat::ITF, false},
    {"rss14", "DataBar omni/stacked", RSS, ZXing::BarcodeFormat::DataBar, false},
    {"rssexpanded", "DataBar Expanded", RSS, ZXing::BarcodeFormat::DataBarExpanded, false},
    {"upca", "UPC-A", EAN, ZXing::BarcodeFormat::UPCA, false},
    {"upca-extension", "UPC-A + add-on", EAN, ZXing::BarcodeFormat::UPCA, true},
    {"upce", "UPC-E", EAN, ZXing::BarcodeFormat::UPCE, false},
};

// Images printed by an encoder that writes a wrong encodation: the bits as
// printed decode to another string than the expected one.
const char* const kWrongEncoder[] = {"rssexpanded-1/32", "rssexpanded-3/75"};

struct Image {
  std::string id;  // folder/stem
  const Family* family = nullptr;
  int width = 0, height = 0;
  std::vector<uint8_t> grey;  // row-major, dark = low
  std::string expected;
  bool wrong_encoder = false;
};

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const Family* family_of(const std::string& folder) {
  const std::string name = folder.substr(0, folder.rfind('-'));
  for (const Family& f : kFamilies)
    if (name == f.folder) return &f;
  return nullptr;
}

std::string without_line_end(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// One manifest line as an image, or an error message.
std::optional<Image> load_image(const std::string& root, const std::string& line,
                                std::string& error) {
  std::istringstream fields(line);
  std::string folder, stem, width, height, grey_file, text_file;
  if (!std::getline(fields, folder, '\t') || !std::getline(fields, stem, '\t') ||
      !std::getline(fields, width, '\t') || !std::getline(fields, height, '\t') ||
      !std::getline(fields, grey_file, '\t') || !std::getline(fields, text_file, '\t')) {
    error = "malformed manifest line: " + line;
    return std::nullopt;
  }
  Image image;
  image.id = folder + "/" + stem;
  image.family = family_of(folder);
  image.width = std::atoi(width.c_str());
  image.height = std::atoi(height.c_str());
  const auto grey = read_file(root + "/" + grey_file);
  const auto text = read_file(root + "/" + without_line_end(text_file));
  if (image.family == nullptr || image.width <= 0 || image.height <= 0 || !grey || !text ||
      grey->size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    error = "unreadable image " + image.id;
    return std::nullopt;
  }
  image.grey.assign(grey->begin(), grey->end());
  image.expected = without_line_end(*text);
  for (const char* w : kWrongEncoder) image.wrong_encoder = image.wrong_encoder || image.id == w;
  return image;
}

std::optional<std::vector<Image>> load_folder(const std::string& root) {
  std::ifstream manifest(root + "/manifest.tsv");
  if (!manifest) {
    std::fprintf(stderr, "no manifest.tsv in %s\n", root.c_str());
    return std::nullopt;
  }
  std::vector<Image> images;
  for (std::string line; std::getline(manifest, line);) {
    line = without_line_end(line);
    if (line.empty()) continue;
    std::string error;
    std::optional<Image> image = load_image(root, line, error);
    if (!image) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return std::nullopt;
    }
    images.push_back(std::move(*image));
  }
  return images;
}

// --- Rows -----------------------------------------------------------------------

struct Row {
  bool turned;  // a row of the image turned by 90° (a column of the image)
  int at;       // the image's row, or its column when turned
  std::vector<uint8_t> samples;
};

constexpr int kRowsPerOrientation = 15;

// The 15 positions evenly spread over the middle 60 % of `extent`.
int row_position(int extent, int i) {
  const double at = std::round(extent * (0.2 + 0.6 * i / (kRowsPerOrientation - 1)));
  return std::min(extent - 1, static_cast<int>(at));
}

// The image turned clockwise: its row c runs up column c of the image.
std::vector<Row> rows_of(const Image& image) {
  std::vector<Row> rows;
  for (int i = 0; i < kRowsPerOrientation; ++i) {
    const int y = row_position(image.height, i);
    const auto first = image.grey.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
    rows.push_back({false, y, std::vector<uint8_t>(first, first + image.width)});
  }
  for (int i = 0; i < kRowsPerOrientation; ++i) {
    const int x = row_position(image.width, i);
    Row row{true, x, {}};
    for (int y = image.height - 1; y >= 0; --y)
      row.samples.push_back(image.grey[static_cast<size_t>(y) * image.width + x]);
    rows.push_back(std::move(row));
  }
  return rows;
}

// --- Texts under the folder's representation rules ------------------------------

// Code 39 full ASCII: the character a shift pair stands for, or -1 for a
// pair that is none.
int full_ascii_pair(char shift, char c) {
  if (c < 'A' || c > 'Z') return -1;
  const int k = c - 'A';
  switch (shift) {
    case '$': return 1 + k;
    case '+': return 'a' + k;
    case '/': return k <= 14 ? '!' + k : c == 'Z' ? ':' : -1;
    case '%': {
      // %A .. %Z: ESC FS GS RS US ; < = > ? [ \ ] ^ _ { | } ~ DEL NUL @ ` DEL DEL DEL
      static const int kPercent[] = {0x1b, 0x1c, 0x1d, 0x1e, 0x1f, ';', '<', '=', '>',
                                     '?',  '[',  '\\', ']',  '^',  '_', '{', '|', '}',
                                     '~',  0x7f, 0,    '@',  '`',  0x7f, 0x7f, 0x7f};
      return kPercent[k];
    }
    default: return -1;
  }
}

// A Code 39 text with full ASCII applied, or nothing when it holds a shift
// character that pairs with nothing.
std::optional<std::string> code39_full_ascii(const std::string& t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (std::strchr("$+/%", t[i]) == nullptr || t[i] == '\0') {
      out += t[i];
      continue;
    }
    const int c = i + 1 < t.size() ? full_ascii_pair(t[i], t[i + 1]) : -1;
    if (c < 0) return std::nullopt;
    out += static_cast<char>(c);
    ++i;
  }
  return out;
}

// A Code 32 symbol's text (six characters of base 32 in Code 39) as the
// number it stands for: "A" and nine digits; nothing for another text.
std::optional<std::string> code32_number(const std::string& t) {
  static const char kDigits[] = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";
  if (t.size() != 6) return std::nullopt;
  uint64_t value = 0;
  for (char c : t) {
    const char* at = std::strchr(kDigits, c);
    if (at == nullptr || c == '\0') return std::nullopt;
    value = value * 32 + static_cast<uint64_t>(at - kDigits);
  }
  if (value > 999999999) return std::nullopt;
  char number[16];
  std::snprintf(number, sizeof number, "A%09llu", static_cast<unsigned long long>(value));
  return number;
}

std::string without(const std::string& t, const char* drop) {
  std::string out;
  for (char c : t)
    if (std::strchr(drop, c) == nullptr || c == '\0') out += c;
  return out;
}

// GS1 element strings without brackets, FNC1 (our 0x80) or GS.
std::string gs1_plain(const std::string& t) { return without(t, "()\x80\x1d"); }

bool all_digits(const std::string& t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The form an EAN/UPC text is given in: ours (EAN-13 form of UPC, an add-on
// after a blank) or zxing-cpp's UPC-A (12 digits) and UPC-E (8 digits).
enum class UpcForm { kNone, kUpcA, kUpcE };

// An EAN/UPC text in the expected texts' form: UPC as EAN-13, an add-on's
// digits straight after the main symbol's.
std::string ean_form(std::string t, UpcForm upc) {
  t = without(t, " ");
  if (upc == UpcForm::kUpcA && t.size() >= 12 && all_digits(t)) return "0" + t;
  if (upc == UpcForm::kUpcE && t.size() >= 8 && all_digits(t))
    return "0" + gradex::testing::upc_e_expanded(t.substr(0, 8)) + t.substr(8);
  return t;
}

// Whether a text of symbology `symb` stands for the expected text's data
// under the folder's representation rules.
bool same_data(SYMB_E symb, const std::string& text, const std::string& expected,
               UpcForm upc = UpcForm::kNone) {
  switch (symb) {
    case EAN: return ean_form(text, upc) == expected;
    case C39: {
      if (text == expected) return true;
      const auto full = code39_full_ascii(text);
      const auto code32 = code32_number(text);
      return (full && *full == expected) || (code32 && *code32 == expected);
    }
    case C128: return gs1_plain(text) == gs1_plain(expected);
    case RSS: {
      // Some expected texts keep a GS after a variable-length field.
      const std::string t = gs1_plain(text), e = gs1_plain(expected);
      // A 14-digit GTIN stands for the element string (01) GTIN.
      return t == e || (t.size() == 14 && all_digits(t) && "01" + t == e);
    }
    default: return text == expected;
  }
}

// --- Our reads ------------------------------------------------------------------

// The project's graded reader (33 µm samples) with the aperture list of
// resolution code 100, unless the command line names another: the 150 µm
// reference aperture of EAN/UPC is then reached by three averaged samples.
TNEWREADERINFO g_reader = [] {
  TNEWREADERINFO r = gradex::testing::graded_reader();
  r.RESOLUTION = 100;
  return r;
}();

TREADERINFOPTR on_decode(BARCODE_T*) { return &g_reader; }
int32_t on_analyse(char*) { return 0; }
int32_t on_average(int32_t) { return 0; }
int32_t on_misscan(BARCODE_T*) { return 0; }

// The decoder error bits of ERRMASK, the tolerated two aside.
constexpr uint32_t kDecoderErrorBits =
    (ERRMASK_EDECFAIL | (ERRMASK_EDECFAIL - 1)) & ~(ERRMASK_ETOOSHORT | ERRMASK_ESUBOPTIMALPACK);

struct OurRead {
  bool decoded = false;
  SYMB_E symb = NOSYMB;
  std::string text;
  uint32_t mask = 0;
  float decode = 0;  // the DECODE grade
  bool decoder_error() const { return (mask & kDecoderErrorBits) != 0; }
  bool good() const { return decode >= 4.0f; }
  // A DataBar row or finder sequence that needs others ("...|"): no text.
  bool partial() const { return symb == RSS && gradex::testing::incomplete_databar(text); }
};

// The read that stands after one sweep.
OurRead read_sweep(const std::vector<uint8_t>& samples) {
  gradex_thaw();
  gradex_scanupto(1);
  gradex_clear();
  gradex_inch(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
  gradex_inch(nullptr, 0, 0, 1);
  gradex_thaw();
  const POLYSCAN_T& psp = *gradex_data();
  OurRead read;
  if (psp.NUMSCANS == 0) return read;
  const SCANINFO_T& scan = psp.SIP[0];
  read.decoded = true;
  read.symb = scan.BCP->SYMB;
  read.text = gradex::testing::decoded_text(*scan.BCP);
  read.mask = scan.BCP->ERRMASK;
  read.decode = scan.COP->APP->DECODE;
  return read;
}

// --- zxing-cpp's reads ----------------------------------------------------------

// zxing-cpp's read of a row, in the expected texts' form, or nothing; an
// EAN/UPC add-on is read when `addons` says so.
std::optional<std::string> zxing_text(const Family& family, const std::vector<uint8_t>& row,
                                      bool addons) {
  if (family.formats == ZXing::BarcodeFormat::None) return std::nullopt;
  const ZXing::ImageView view(row.data(), static_cast<int>(row.size()), 1,
                              ZXing::ImageFormat::Lum);
  const auto hints = ZXing::DecodeHints()
                         .setFormats(family.formats)
                         .setTryHarder(false)
                         .setTryRotate(false)
                         .setTryDownscale(false)
                         .setMinLineCount(1)
                         .setReturnCodabarStartEnd(true)
                         .setEanAddOnSymbol(addons ? ZXing::EanAddOnSymbol::Read
                                                   : ZXing::EanAddOnSymbol::Ignore);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return std::nullopt;
  const UpcForm upc = result.format() == ZXing::BarcodeFormat::UPCA   ? UpcForm::kUpcA
                      : result.format() == ZXing::BarcodeFormat::UPCE ? UpcForm::kUpcE
                                                                      : UpcForm::kNone;
  return family.symbology == EAN ? ean_form(result.text(), upc) : result.text();
}

bool zxing_reads(const Family& family, const std::vector<uint8_t>& row,
                 const std::string& expected) {
  const auto text = zxing_text(family, row, family.addon);
  return text && same_data(family.symbology, *text, expected);
}

// An EAN/UPC read of a family without add-on whose main symbol is the
// expected text and which reads an add-on as well: the expected texts of
// those families are zxing-cpp's with add-ons switched off, so they leave
// out an add-on that is printed.  Such a read, its add-on's check right,
// counts as read, and is listed with zxing-cpp's read of the same row with
// add-ons on.
bool main_symbol_with_addon(const Family& family, const OurRead& read,
                            const std::string& expected) {
  if (family.addon || family.symbology != EAN || read.symb != EAN) return false;
  if (read.mask & ERRMASK_CD) return false;
  const size_t blank = read.text.find(' ');
  return blank != std::string::npos && same_data(EAN, read.text.substr(0, blank), expected);
}

// --- Verdicts -------------------------------------------------------------------

struct WrongText {
  std::string where;  // row and direction
  OurRead read;
};

struct AddonBeyond {
  std::string where;  // row and direction
  OurRead read;
  std::optional<std::string> zxing;  // zxing-cpp's read with add-ons on
};

struct ImageResult {
  bool read = false, good = false, zxing = false;
  int partial = 0;               // sweeps that end in a partial DataBar read
  std::optional<OurRead> best;   // the good read, else the read, else the first decode
  std::vector<WrongText> wrong;  // wrong texts with no decoder error bit
  std::vector<AddonBeyond> addon_beyond;  // see main_symbol_with_addon
};

bool is_fragment(const OurRead& r) { return (r.mask & ERRMASK_MARGIN) != 0; }

std::string where_of(const Row& row, bool reversed) {
  char s[48];
  std::snprintf(s, sizeof s, "%s %d %s", row.turned ? "column" : "row", row.at,
                reversed ? "rev" : "fwd");
  return s;
}

ImageResult measure(const Image& image) {
  ImageResult result;
  int best_rank = -1;
  for (const Row& row : rows_of(image)) {
    std::vector<uint8_t> samples = row.samples;
    for (bool reversed : {false, true}) {
      if (reversed) std::reverse(samples.begin(), samples.end());
      result.zxing = result.zxing || zxing_reads(*image.family, samples, image.expected);
      const OurRead read = read_sweep(samples);
      if (!read.decoded) continue;
      if (read.partial()) {
        ++result.partial;
        continue;
      }
      const bool with_addon = main_symbol_with_addon(*image.family, read, image.expected);
      const bool matches = with_addon || same_data(read.symb, read.text, image.expected);
      const bool clean = !read.decoder_error();
      if (with_addon && clean)
        result.addon_beyond.push_back(
            {where_of(row, reversed), read, zxing_text(*image.family, samples, true)});
      result.read = result.read || (matches && clean);
      result.good = result.good || (matches && clean && read.good());
      if (!matches && clean) result.wrong.push_back({where_of(row, reversed), read});
      const int rank = !matches || !clean ? 0 : read.good() ? 2 : 1;
      if (rank > best_rank) {
        best_rank = rank;
        result.best = read;
      }
    }
  }
  return result;
}

// --- Printing -------------------------------------------------------------------

const char* symbology_name(SYMB_E s) {
  static const char* const names[] = {"EAN/UPC", "Code 39", "ITF",  "Codabar",
                                      "Code 128", "DataBar", "MSI", "Code 93"};
  return s >= 0 && s < MAXSYMB ? names[s] : "none";
}

// A text with its control and non-ASCII bytes as \xNN.
std::string printable(const std::string& t) {
  std::string out;
  for (unsigned char c : t) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

void print_image_line(const Image& image, const ImageResult& r) {
  const char* ours = r.good ? "good" : r.read ? "read" : "-";
  std::printf("%-36s ours %-4s zxing %-4s", image.id.c_str(), ours, r.zxing ? "read" : "-");
  if (r.best)
    std::printf("  %s \"%s\" mask %#x decode %.0f", symbology_name(r.best->symb),
                printable(r.best->text).c_str(), r.best->mask, r.best->decode);
  std::printf("\n");
}

struct Counts {
  int images = 0, read = 0, good = 0, zxing = 0;
  void add(const ImageResult& r) {
    ++images;
    read += r.read;
    good += r.good;
    zxing += r.zxing;
  }
};

void print_counts(const char* name, const Counts& c) {
  std::printf("%-34s %7d %6d %6d %7d\n", name, c.images, c.read, c.good, c.zxing);
}

// Every image by family, as the folder's README counts them, and the totals
// once more without the wrong-encoder images.
void print_table(const std::vector<Image>& images, const std::vector<ImageResult>& results) {
  std::map<const Family*, Counts> by_family, by_family_apart;
  std::map<const Family*, bool> has_wrong_encoder;
  Counts total, apart;
  for (size_t i = 0; i < images.size(); ++i) {
    const Family* f = images[i].family;
    by_family[f].add(results[i]);
    total.add(results[i]);
    has_wrong_encoder[f] = has_wrong_encoder[f] || images[i].wrong_encoder;
    if (images[i].wrong_encoder) continue;
    by_family_apart[f].add(results[i]);
    apart.add(results[i]);
  }
  std::printf("%-34s %7s %6s %6s %7s\n", "family", "images", "read", "good", "zxing");
  for (const Family& f : kFamilies) print_counts(f.name, by_family[&f]);
  print_counts("total", total);
  for (const Family& f : kFamilies)
    if (has_wrong_encoder[&f])
      print_counts((std::string(f.name) + ", wrong encoder out").c_str(), by_family_apart[&f]);
  print_counts("total, wrong encoder out", apart);
}

void print_wrong_encoder(const std::vector<Image>& images,
                         const std::vector<ImageResult>& results) {
  std::printf("\nimages of a wrong encoder (in the table, but no correct read gives their "
              "expected text):\n");
  for (size_t i = 0; i < images.size(); ++i) {
    if (!images[i].wrong_encoder) continue;
    const ImageResult& r = results[i];
    std::printf("  %-20s ours %s, zxing %s; %d partial sweeps; our texts without decoder "
                "error:\n",
                images[i].id.c_str(), r.good ? "good" : r.read ? "read" : "-",
                r.zxing ? "read" : "-", r.partial);
    std::map<std::string, int> texts;
    for (const WrongText& w : r.wrong) ++texts[printable(w.read.text)];
    for (const auto& [text, n] : texts) std::printf("    %3d x \"%s\"\n", n, text.c_str());
  }
}

// What keeps a wrong text from passing: a failed quiet zone, a failed check
// character.
std::string notes_of(const OurRead& r) {
  std::string notes;
  if (is_fragment(r)) notes += " (quiet zone fails)";
  if (r.mask & ERRMASK_CD) notes += " (check fails)";
  return notes;
}

void print_wrong_texts(const std::vector<Image>& images,
                       const std::vector<ImageResult>& results) {
  std::printf("\nwrong texts with no decoder error (wrong-encoder images left out):\n");
  int sweeps = 0, graded_4 = 0, check_fails = 0;
  for (size_t i = 0; i < images.size(); ++i) {
    if (images[i].wrong_encoder) continue;
    for (const WrongText& w : results[i].wrong) {
      std::printf("  %-28s %-15s %-8s \"%s\" expected \"%s\" decode %.0f mask %#x%s\n",
                  images[i].id.c_str(), w.where.c_str(), symbology_name(w.read.symb),
                  printable(w.read.text).c_str(), printable(images[i].expected).c_str(),
                  w.read.decode, w.read.mask, notes_of(w.read).c_str());
      ++sweeps;
      graded_4 += w.read.good();
      check_fails += (w.read.mask & ERRMASK_CD) != 0;
    }
  }
  std::printf("  %d sweeps, %d of them graded DECODE 4, %d with a failed check character\n",
              sweeps, graded_4, check_fails);
}

void print_addons_beyond(const std::vector<Image>& images,
                         const std::vector<ImageResult>& results) {
  std::printf("\nreads of the expected main symbol with an add-on its family's expected text "
              "leaves out (counted as read):\n");
  for (size_t i = 0; i < images.size(); ++i)
    for (const AddonBeyond& a : results[i].addon_beyond)
      std::printf("  %-28s %-15s \"%s\" decode %.0f mask %#x; zxing-cpp with add-ons \"%s\"\n",
                  images[i].id.c_str(), a.where.c_str(), printable(a.read.text).c_str(),
                  a.read.decode, a.read.mask, a.zxing ? printable(*a.zxing).c_str() : "-");
}

void print_fragments(const std::vector<Image>& images, const std::vector<ImageResult>& results) {
  std::map<SYMB_E, int> other, same;
  for (size_t i = 0; i < images.size(); ++i) {
    if (images[i].wrong_encoder) continue;
    for (const WrongText& w : results[i].wrong) {
      if (!is_fragment(w.read)) continue;
      ++(w.read.symb == images[i].family->symbology ? same : other)[w.read.symb];
    }
  }
  std::printf("\nsweeps on which a fragment stands (wrong text, no decoder error, quiet zone "
              "fails), by our symbology:\n");
  std::printf("  %-10s %16s %16s\n", "symbology", "other symbology", "family's own");
  int other_total = 0, same_total = 0;
  for (SYMB_E s = 0; s < MAXSYMB; ++s) {
    if (other[s] == 0 && same[s] == 0) continue;
    std::printf("  %-10s %16d %16d\n", symbology_name(s), other[s], same[s]);
    other_total += other[s];
    same_total += same[s];
  }
  std::printf("  %-10s %16d %16d\n", "total", other_total, same_total);
  int partial = 0;
  for (const ImageResult& r : results) partial += r.partial;
  std::printf("\nsweeps that end in a partial DataBar read (\"...|\"): %d\n", partial);
}

// Every sweep of one image: where, our read (symbology, text, error bits,
// DECODE grade) and zxing-cpp's text.
void print_sweeps(const Image& image) {
  std::printf("%s expected \"%s\"\n", image.id.c_str(), printable(image.expected).c_str());
  for (const Row& row : rows_of(image)) {
    std::vector<uint8_t> samples = row.samples;
    for (bool reversed : {false, true}) {
      if (reversed) std::reverse(samples.begin(), samples.end());
      const OurRead read = read_sweep(samples);
      const auto zxing = zxing_text(*image.family, samples, image.family->addon);
      std::printf("  %-15s ours %-8s \"%s\" mask %#x decode %.0f  zxing \"%s\"\n",
                  where_of(row, reversed).c_str(), read.decoded ? symbology_name(read.symb) : "-",
                  printable(read.text).c_str(), read.mask, read.decode,
                  zxing ? printable(*zxing).c_str() : "-");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool per_image = false;
  const char* folder = nullptr;
  const char* sweeps_of = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-i") == 0) {
      per_image = true;
    } else if (std::strcmp(argv[i], "-s") == 0 && i + 1 < argc) {
      sweeps_of = argv[++i];
    } else if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
      g_reader.RESOLUTION = static_cast<uint16_t>(std::atoi(argv[++i]));
    } else if (folder == nullptr && argv[i][0] != '-') {
      folder = argv[i];
    } else {
      folder = nullptr;
      break;
    }
  }
  if (folder == nullptr) {
    std::fprintf(stderr, "usage: real_rows [-i | -s IMAGE] [-r RESOLUTION] FOLDER\n");
    return 2;
  }
  const auto images = load_folder(folder);
  if (!images) return 1;
  if (gradex_init(GRADEX_INI, on_decode, on_analyse, on_average, on_misscan) != 0) {
    std::fprintf(stderr, "gradex_init failed\n");
    return 1;
  }
  if (sweeps_of != nullptr) {
    for (const Image& image : *images)
      if (image.id == sweeps_of) print_sweeps(image);
    return 0;
  }
  std::vector<ImageResult> results;
  for (const Image& image : *images) results.push_back(measure(image));
  if (per_image) {
    for (size_t i = 0; i < images->size(); ++i) print_image_line((*images)[i], results[i]);
    return 0;
  }
  print_table(*images, results);
  print_wrong_encoder(*images, results);
  print_wrong_texts(*images, results);
  print_addons_beyond(*images, results);
  print_fragments(*images, results);
  return 0;
}
