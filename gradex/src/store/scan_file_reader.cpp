// Reading a stored scan file into a verification.
//
// The file is read whole and scanned in memory with the rules of the
// text-mode stream it was designed for.  Every count a file gives is checked
// against the buffer it fills before anything is stored, so a file can make
// a load fail but never makes the reader write outside a buffer; after a
// failed load every count in the verification is still within its buffer.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/records.h"
#include "base/settings.h"
#include "platform/files.h"
#include "store/scan_file.h"
#include "store/scan_format.h"
#include "verify/recalc.h"

namespace gradex {

namespace {

constexpr size_t kKeyedPieceChars = 512;
constexpr size_t kExtraPieceChars = 79;
constexpr size_t kVersionPieceChars = VERSIONLENGTH - 1;  // line break included


bool in_range(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

// The fields of the rip line, read apart from the packed reader record.
struct ReaderFields {
  uint16_t serial, firmware, program_checksum, boot_checksum, resolution, wavelength;
  int32_t sample_size;
  uint16_t samples;
  uint32_t reader_type, motive_power;
  uint16_t calmin, calmax, admin, admax;
  int32_t last_calibration;
};

class ScanFileReader {
 public:
  ScanFileReader(std::string_view bytes, PSP psp, int32_t recalc)
      : in_(bytes), psp_(*psp), level_(recalc) {}

  int32_t read_body();
  int32_t read_extra(uint32_t capacity, void* buffer, uint32_t* extra_read);

 private:
  // Skips pieces without "=" and scans the first one with one.
  template <Pattern P, typename... T>
  int read_keyed_line(T*... targets) {
    for (;;) {
      if (!in_.read_piece(kKeyedPieceChars, piece_)) return -1;
      if (piece_.find('=') != std::string::npos) break;
    }
    TextScanner line(piece_);
    return scan_line<P>(line, targets...);
  }

  int32_t read_header();
  int32_t read_version();
  int32_t read_scan_counts();
  int32_t read_reader();
  bool read_codeinfo(CODEINFO_T& c);
  int64_t find_scan_header();
  int32_t read_scan(SCANINFO_T& scan, bool& needs_decode_checks);
  int32_t read_decode(SCANINFO_T& scan, bool& needs_decode_checks);
  void skip_token();
  int64_t read_list_count();
  int32_t read_profile(ANALOGUE_T& a);
  int32_t read_traditional(TRADSCAN_T& t);
  int32_t read_ansi(SCANINFO_T& scan);
  void forget_unstored_fields();

  TextScanner in_;
  POLYSCAN_T& psp_;
  int32_t level_;
  // The file's scans are a run of their own: what the analyses kept of the
  // scans graded before the load does not reach them.
  AnalysisMemos analysis_;
  std::string piece_;
};

// -------------------------------------------------------- fields not stored

void clear_decode_record(CODEINFO_T& c) {
  *c.SYMP = NOSYMB;
  std::memset(c.RAW, 0, sizeof(RAWARRAY));
  std::memset(c.COOKED, 0, sizeof(CODESTR));
  std::memset(c.CDP, 0, sizeof(CHKDIGIT_T) * MAX_CDFUNC);
}

void clear_measurements(CODEINFO_T& c) {
  *c.TIP = TRADINFO_T{};
  *c.AIP = ANSIINFO_T{};
  *c.APP = ANSIPARM_T{};
  c.UNITSIZE = 0.0f;
  c.APERTURE = 0;
}

// What the file does not hold must not show the previous file's values.
void ScanFileReader::forget_unstored_fields() {
  TNEWREADERINFO& r = *psp_.READER;
  r.GIVENZ = 0;
  r.FACTORYCALWHEN = 0;
  std::memset(r.FACTORYCALUSER, 0, sizeof r.FACTORYCALUSER);
  for (int i = 0; i <= psp_.MAXSCANS; ++i) {
    clear_decode_record(psp_.AVGE[i]);
    if (i > 0) clear_measurements(psp_.AVGE[i]);
  }
}

void forget_unstored_scan_fields(SCANINFO_T& s) {
  BARCODE_T& b = *s.BCP;
  b.BARCODE_START = 0;
  b.BARCODE_END = 0;
  std::memset(b.RAW, 0, sizeof(RAWARRAY));
  std::memset(b.COOKED, 0, sizeof(CODESTR));
  for (CHKDIGIT_T& cd : b.CHKDIGIT) cd = CHKDIGIT_T{};
  for (int k = 0; k < s.DATASIZE; ++k) s.ASP->BIP[k].PEAKPOS = 0;
  s.ANP->FIRST_BAR_OFFSET = 0;
  s.ANP->LAST_BAR_OFFSET = 0;
  s.ROW = 0;
}

// The bar offsets grading starts from, taken from the element records:
// record 1 is the first bar, the last record the trailing quiet zone.
void derive_bar_offsets(SCANINFO_T& s) {
  ANALOGUE_T& a = *s.ANP;
  const ANSISCAN_T& as = *s.ASP;
  const int64_t end = int64_t{a.ANALOGUE_START} + a.ANALOGUE_COUNT;
  int64_t first = a.ANALOGUE_START, last = end;
  if (as.BC >= 2) {
    first = as.BIP[1].START;
    last = as.BIP[as.BC].START;
  }
  first = std::clamp<int64_t>(first, 0, end);
  last = std::clamp<int64_t>(last, first, end);
  a.FIRST_BAR_OFFSET = static_cast<int32_t>(first);
  a.LAST_BAR_OFFSET = static_cast<int32_t>(last);
}

// ------------------------------------------------------------- file header

int32_t ScanFileReader::read_header() {
  if (in_.get() != '!' || in_.get() != '?') return kNotScanFile;
  in_.skip_space();
  for (char c : kScanFileMagic)
    if (in_.get() != static_cast<unsigned char>(c)) return kBadMagic;
  return 0;
}

// The version line follows the magic's line; blanks at its start are
// skipped, and an empty version line is an empty version text.
int32_t ScanFileReader::read_version() {
  in_.skip_rest_of_blank_line();
  in_.skip_blanks();
  if (!in_.read_piece(kVersionPieceChars, piece_) || piece_.back() != '\n') return kBadVersion;
  piece_.pop_back();
  std::memset(psp_.VERSION, 0, VERSIONLENGTH);
  std::memcpy(psp_.VERSION, piece_.data(), piece_.size());
  return 0;
}

int32_t ScanFileReader::read_scan_counts() {
  int64_t maxscans = 0, numscans = 0, scanupto = 0, when = 0, nounique = 0, flags = 0;
  const int n = read_keyed_line<"psp=%d,%hd,%hd %ld %hd,%hd\n">(&maxscans, &numscans, &scanupto,
                                                                &when, &nounique, &flags);
  if (n != 6 && n != 4) return kBadPsp;
  if (n == 4) level_ = std::max(level_, 1);  // older files: average again
  if (!in_range(numscans, 0, UINT16_MAX)) return kBadPsp;
  if (numscans == 0) return kNoScans;
  if (numscans >= psp_.MAXSCANS) {
    // The set is rebuilt with the file's slot count, which must hold its scans.
    const int64_t slots = std::min<int64_t>(maxscans, kMaxLoadedSlots);
    if (slots < numscans) return kBadPsp;
    resize_verification(&psp_, static_cast<int>(slots));
  }
  psp_.NUMSCANS = static_cast<uint16_t>(numscans);
  psp_.SCANUPTO = static_cast<uint16_t>(scanupto);
  psp_.WHEN = static_cast<int32_t>(when);
  if (n == 6) {
    psp_.NOUNIQUE = static_cast<uint16_t>(nounique);
    psp_.FLAGS = static_cast<uint16_t>(flags);
  }
  return 0;
}

int32_t ScanFileReader::read_reader() {
  ReaderFields f{};
  const int n = read_keyed_line<"rip=%hu,%hu,%hu,%hu %hu,%hu,%lu,%hu %u,%u %hu,%hu,%hu,%hu %ld\n">(
      &f.serial, &f.firmware, &f.program_checksum, &f.boot_checksum, &f.resolution,
      &f.wavelength, &f.sample_size, &f.samples, &f.reader_type, &f.motive_power, &f.calmin,
      &f.calmax, &f.admin, &f.admax, &f.last_calibration);
  if (n < 14) return kBadReader;
  if (n == 14) f.last_calibration = -1;  // older files
  TNEWREADERINFO& r = *psp_.READER;
  r.SERIALNUMBER = f.serial;
  r.FIRMWAREVERS = f.firmware;
  r.PROGCHECKSUM = f.program_checksum;
  r.BOOTCHECKSUM = f.boot_checksum;
  r.RESOLUTION = f.resolution;
  r.WAVELENGTH = f.wavelength;
  r.SIZEOFSAMPLE = f.sample_size;
  r.NUMOFSAMPLES = f.samples;
  r.READERTYPE = f.reader_type;
  r.MOTIVEPOWER = f.motive_power;
  r.CALMIN = f.calmin;
  r.CALMAX = f.calmax;
  r.ADMIN = f.admin;
  r.ADMAX = f.admax;
  r.LASTCAL = f.last_calibration;
  return 0;
}

bool ScanFileReader::read_codeinfo(CODEINFO_T& c) {
  if (read_keyed_line<"cop=%g %hu\n">(&c.UNITSIZE, &c.APERTURE) != 2) return false;
  TRADINFO_T& t = *c.TIP;
  t.PCSMIN = 0.0f;
  const int nt = read_keyed_line<"tip=%g,%g,%g %g %g,%g %g\n">(&t.GAIN, &t.WNR, &t.Z, &t.PCS,
                                                               &t.TOL, &t.NBW, &t.PCSMIN);
  if (nt != 7 && nt != 6) return false;
  ANSIINFO_T& a = *c.AIP;
  if (read_keyed_line<"aip=%hu,%hu,%hu,%hu,%hu %g,%g,%g %g,%g %g,%g\n">(
          &a.RMIN, &a.RMAX, &a.SC, &a.EC, &a.TH, &a.MODULATION, &a.DEF, &a.DEC, &a.N, &a.G, &a.Z,
          &a.S) != 12)
    return false;
  ANSIPARM_T& p = *c.APP;
  return read_keyed_line<"app=%g,%g,%g,%g,%g,%g,%g %g\n">(&p.RMIN, &p.SYMBOLCONTRAST,
                                                          &p.EDGECONTRAST, &p.MODULATION,
                                                          &p.DECODABILITY, &p.DEFECTS, &p.DECODE,
                                                          &p.OVERALL) == 8;
}

// ------------------------------------------------------------------- scans

int64_t ScanFileReader::find_scan_header() {
  while (in_.read_piece(kKeyedPieceChars, piece_)) {
    if (piece_.rfind("[sip", 0) != 0) continue;
    TextScanner rest(std::string_view(piece_).substr(4));
    rest.skip_space();
    if (const std::optional<int64_t> n = rest.read_integer(10)) return *n;
  }
  return -1;
}

// What does not parse in the codeword and text lists is passed over up to
// the next white space, so that reading goes on with what follows.
void ScanFileReader::skip_token() {
  in_.skip_space();
  for (int c = in_.peek(); c != -1 && c != ' ' && c != '\t' && c != '\n' && c != '\r' &&
                          c != '\v' && c != '\f';
       c = in_.peek())
    in_.get();
}

// A codeword or text count: taken as unsigned and cut to the 99 a scan
// holds; one that does not parse counts as 0 and is passed over.
int64_t ScanFileReader::read_list_count() {
  int64_t count = 0;
  if (scan_line<"%ld:">(in_, &count) != 1) {
    skip_token();
    return 0;
  }
  const auto as_unsigned = static_cast<uint32_t>(count);
  return as_unsigned >= CODESIZE - 1 ? CODESIZE - 1 : as_unsigned;
}

int32_t ScanFileReader::read_decode(SCANINFO_T& scan, bool& needs_decode_checks) {
  BARCODE_T& b = *scan.BCP;
  b.ERRMASK = 0;
  b.DMASK = 0;
  b.DTYPE = 0;
  int64_t bc = 0;
  const int n = read_keyed_line<"bcp=%hd,%d,%d %d,%hd %ld %x,%x\n">(
      &b.FLAGS, &b.LLVERR, &b.FORMERR, &b.SYMB, &bc, &b.ERRMASK, &b.DMASK, &b.DTYPE);
  if (n < 5 || !in_range(bc, 0, scan.DATASIZE - 1)) return kBadDecode;
  needs_decode_checks = n == 5;  // older files without the error mask
  b.BC = static_cast<uint16_t>(bc);

  // The three lines without a key; line breaks count as white space here.
  int64_t widths = 0;
  while (widths <= bc && scan_line<"%hd ">(in_, &b.BARS[widths]) == 1) ++widths;
  std::fill(b.BARS + widths, b.BARS + bc + 1, uint16_t{0});

  const int64_t count = read_list_count();
  b.RAW->COUNT = static_cast<uint32_t>(count);
  for (int64_t k = 0; k < count; ++k) {
    if (scan_line<"%u ">(in_, &b.RAW->CW[k]) == 1) continue;
    b.RAW->CW[k] = BADCHAR;
    skip_token();
  }

  const int64_t length = read_list_count();
  b.COOKED->LEN = static_cast<uint8_t>(length);
  for (int64_t k = 0; k < length; ++k) {
    uint32_t v = 0;
    if (scan_line<"%u ">(in_, &v) == 1) {
      b.COOKED->TEXT[k] = static_cast<uint8_t>(v);
    } else {
      b.COOKED->TEXT[k] = 255;
      skip_token();
    }
  }

  for (CHKDIGIT_T& cd : b.CHKDIGIT) read_keyed_line<"cdp=%d,%d\n">(&cd.CDR, &cd.CDC);
  return 0;
}

int32_t ScanFileReader::read_profile(ANALOGUE_T& a) {
  int64_t start = 0, count = 0, samples = 0;
  if (scan_line<"anp=%d,%d %ld:">(in_, &start, &count, &samples) < 3) return kBadProfile;
  // Each sample takes at least one character of what is left of the file,
  // and the profile must lie within the samples the file holds.
  if (!in_range(samples, 0, static_cast<int64_t>(in_.remaining())) || !in_range(start, 0, samples) ||
      !in_range(count, 0, samples - start))
    return kBadProfile;
  if (samples > a.SIZ) {
    void* memory = std::calloc(static_cast<size_t>(samples), sizeof(uint16_t));
    if (memory == nullptr) return kBadProfile;  // the old memory stays
    std::free(a.MEM);
    a.MEM = static_cast<uint16_t*>(memory);
    a.SIZ = static_cast<uint32_t>(samples);
  }
  a.ANALOGUE_START = static_cast<int32_t>(start);
  a.ANALOGUE_COUNT = static_cast<int32_t>(count);
  for (int64_t k = 0; k < samples; ++k)
    if (scan_line<"%hx ">(in_, &a.MEM[k]) != 1) return kBadProfile;
  std::fill(a.MEM + samples, a.MEM + a.SIZ, uint16_t{0});
  return 0;
}

int32_t ScanFileReader::read_traditional(TRADSCAN_T& t) {
  for (MARGINFO_T* m : {&t.LMAR, &t.RMAR}) {
    const int n = read_keyed_line<"mar=%hu,%g,%hu,%d %g\n">(&m->NOMINAL, &m->MODULES, &m->ACTUAL,
                                                          &m->VALIDITY, &m->LEEWAY);
    if (n == 4)
      m->LEEWAY = 0.5f;  // older files
    else if (n != 5)
      return kBadTraditional;
  }
  int64_t cc = 0;
  if (read_keyed_line<"tsp=%hd\n">(&cc) != 1 || !in_range(cc, 0, CODESIZE)) return kBadTraditional;
  t.CC = static_cast<uint16_t>(cc);
  for (int64_t k = 0; k < cc; ++k) {
    CHARGAIN_T& g = t.CGP[k];
    if (read_keyed_line<"cgp=%hu,%hu,%lu,%hu %g,%d,%g,%g,%hd %g,%g,%g\n">(
            &g.COUNT, &g.SELEM, &g.PATT, &g.CMODS, &g.DKTOT, &g.C, &g.ACTDT, &g.ACTLT, &g.ACTSP,
            &g.G, &g.N, &g.Z) != 12)
      return kBadTraditional;
  }
  return 0;
}

int32_t ScanFileReader::read_ansi(SCANINFO_T& scan) {
  ANSISCAN_T& s = *scan.ASP;
  int64_t stru = 0, cc = 0, bc = 0;
  if (read_keyed_line<"asp=%hd,%hu,%hu\n">(&stru, &cc, &bc) != 3 || !in_range(cc, 0, CODESIZE) ||
      !in_range(bc, 0, scan.DATASIZE - 1))
    return kBadAnsi;
  s.STRU = static_cast<uint16_t>(stru);
  s.CC = static_cast<uint16_t>(cc);
  s.BC = static_cast<uint16_t>(bc);
  for (int64_t k = 0; k < cc; ++k) {
    CHARINFO_T& c = s.CIP[k];
    c.RTB = 0.0f;
    c.RTS = 0.0f;
    c.A = ELEMS_T{};
    std::memset(c.E, 0, sizeof c.E);
    const int n = read_keyed_line<
        "cip=%g,%lu %g,%g %g %g %g,%d %g,%d %g,%d %g,%d %g,%g,%g,%g\n">(
        &c.V, &c.C, &c.S, &c.WB, &c.RTB, &c.RTS, &c.A.NB.A, &c.A.NB.C, &c.A.NS.A, &c.A.NS.C,
        &c.A.WB.A, &c.A.WB.C, &c.A.WS.A, &c.A.WS.C, &c.E[0][0], &c.E[0][1], &c.E[1][0], &c.E[1][1]);
    if (n != 18 && n != 6 && n != 4) return kBadAnsi;
  }
  // Element records: the list ends, without an error, at the first line
  // that is not one; records the file does not hold are cleared.
  int64_t records = 0;
  while (records <= bc) {
    const size_t mark = in_.position();
    BARINFO_T& r = s.BIP[records];
    if (read_keyed_line<"bip=%d,%g,%hu,%hu,%hu\n">(&r.START, &r.WIDTH, &r.PEAK, &r.INFLECTION,
                                                   &r.ERN) <= 0) {
      in_.seek(mark);
      break;
    }
    ++records;
  }
  std::fill(s.BIP + records, s.BIP + bc + 1, BARINFO_T{});
  return 0;
}

int32_t ScanFileReader::read_scan(SCANINFO_T& scan, bool& needs_decode_checks) {
  forget_unstored_scan_fields(scan);
  if (int32_t rc = read_decode(scan, needs_decode_checks)) return rc;
  if (int32_t rc = read_profile(*scan.ANP)) return rc;
  if (int32_t rc = read_traditional(*scan.TSP)) return rc;
  if (int32_t rc = read_ansi(scan)) return rc;
  if (!read_codeinfo(*scan.COP)) return kBadScanResult;
  derive_bar_offsets(scan);
  return 0;
}

int32_t ScanFileReader::read_body() {
  if (int32_t rc = read_header()) return rc;
  if (int32_t rc = read_version()) return rc;
  forget_unstored_fields();
  if (int32_t rc = read_scan_counts()) return rc;
  if (int32_t rc = read_reader()) return rc;
  if (!read_codeinfo(psp_.AVGE[0])) return kBadOverallResult;
  for (int i = 0; i < psp_.NUMSCANS; ++i) {
    if (find_scan_header() != i) return kBadHeader;
    SCANINFO_T& scan = psp_.SIP[i];
    bool needs_decode_checks = false;
    if (int32_t rc = read_scan(scan, needs_decode_checks)) return rc;
    recalculate_loaded_scan(scan, *psp_.READER, needs_decode_checks, level_, analysis_);
  }
  recalculate_loaded_verification(&psp_, level_);
  return 0;
}

// ------------------------------------------------------------------- extra

int32_t ScanFileReader::read_extra(uint32_t capacity, void* buffer, uint32_t* extra_read) {
  *extra_read = 0;
  for (;;) {
    if (!in_.read_piece(kExtraPieceChars, piece_)) return 0;  // no "extra=" line
    if (piece_.rfind("extra=", 0) != 0) continue;
    TextScanner rest(std::string_view(piece_).substr(6));
    rest.skip_space();
    const std::optional<int64_t> announced = rest.read_integer(10);
    if (!announced) continue;
    if (*announced == 0) return 0;
    break;
  }
  if (buffer == nullptr) return 0;  // nowhere to put the tail: skipped
  // The tail is taken as raw bytes, line breaks included.
  const std::string_view tail = in_.raw_rest();
  const size_t n = std::min<size_t>(tail.size(), capacity);
  std::memcpy(buffer, tail.data(), n);
  *extra_read = static_cast<uint32_t>(n);
  if (n == capacity) return kExtraFillsBuffer;  // no room for the closing zero byte
  static_cast<char*>(buffer)[n] = '\0';
  return 0;
}

}  // namespace

int32_t read_scan_memory(PSP psp, std::string_view bytes, uint32_t capacity, void* buffer,
                         uint32_t* extra_read, int32_t recalc) {
  uint32_t ignored = 0;
  uint32_t& read = extra_read ? *extra_read : ignored;
  read = 0;
  if (psp == nullptr) return kNotScanFile;
  ScanFileReader reader(bytes, psp, recalc);
  if (int32_t rc = reader.read_body()) return rc;
  return reader.read_extra(capacity, buffer, &read);
}

int32_t read_scan_file(PSP psp, const char* path, uint32_t capacity, void* buffer,
                       uint32_t* extra_read) {
  if (extra_read) *extra_read = 0;
  if (psp == nullptr || path == nullptr) return kNotScanFile;
  const std::optional<std::string> bytes = platform::read_file(path, kMaxScanFileBytes);
  if (!bytes) return kNotScanFile;
  return read_scan_memory(psp, *bytes, capacity, buffer, extra_read, general().recalc);
}

}  // namespace gradex
