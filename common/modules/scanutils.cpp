/*
 * Turns a verification's decoded text, codeword lists, error mask, scan time and A/D samples into
 * report strings. DISPLAYRAWDIM clears the list and hands it to one per-symbology renderer. Each
 * renderer walks the codewords through `codewords`, which gives an empty span for a null list and
 * never more than CODESIZE - 1 entries whatever COUNT holds. Code 128 items must be rendered in
 * order, because c128_item updates the current set and a shift flag that the next call depends on.
 * Every short formatted piece goes through FORMATBOUNDED, so none exceeds 127 characters.
 */
#include "scanutils.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <span>

#include "printformat.h"

namespace scanutils {
namespace {

// Decode and structure problems that make a decode unsound; check-character,
// quiet-zone and transmitted-light findings leave the structure sound.
constexpr uint32_t STRUCTURE_FAULTS = ERRMASK_EADDELIM | ERRMASK_BADCHAR | ERRMASK_FORMAT |
                                      ERRMASK_SYMB | ERRMASK_MISMATCH | ERRMASK_REFFAIL |
                                      ERRMASK_NEGATIVE | ERRMASK_WAVELENGTH |
                                      ERRMASK_NODECODE | ERRMASK_GLOBTHRESH;
// The build fails if any listed ERRMASK constant changes value, so the set of structure faults
// cannot shift unnoticed.
static_assert(STRUCTURE_FAULTS == 0x3FB04000u);

// The low 24 bits of an RSS codeword hold its value; the flag bits that follow are tested by
// rss_item.
constexpr uint32_t RSS_VALUE_MASK = 0xFFFFFFu;
constexpr uint32_t RSS_LIMITED = 1u << 27;
constexpr uint32_t RSS_EXPANDED = 1u << 28;
constexpr uint32_t RSS_REVERSED = 1u << 29;
constexpr uint32_t RSS_PARITY = 1u << 30;
constexpr uint32_t RSS_PATTERN = 1u << 31;
// These are compared with the masked value before any flag is read, so a word whose value is one
// of them always renders as a guard, whatever flags it carries.
constexpr uint32_t RSS_GUARD = 0xFFFFFFu;
constexpr uint32_t RSS_GUARD_BANG = 0xFFFFFDu;
constexpr uint32_t RSS_GUARD_PLUS = 0xFFFFFEu;

// Start and end codewords above the standard range; DISPLAYRAWC128DIM names the start, and
// c128_item names the end, but only in set C.
constexpr uint32_t C128_KRAFT_START = 208;
constexpr uint32_t C128_KRAFT_END = 209;

using printformat::FORMATBOUNDED;

// The codewords of a list; the count is kept within the record's capacity.
std::span<const uint32_t> codewords(const RAWARRAY* raw) {
  if (raw == nullptr) return {};
  const uint32_t n = raw->COUNT < CODESIZE - 1 ? raw->COUNT : CODESIZE - 1;
  return {raw->CW, n};
}

// Only the low byte is kept, so 0x141 and 0x41 both give "A".
std::string one_char(uint32_t v) { return std::string(1, static_cast<char>(v & 0xFF)); }

std::string ean_item_digit(uint32_t d, uint32_t s) {
  static constexpr const char* SET_LETTERS[] = {"b", "a", "d", "c"};
  // The high nibble s picks the letter: 0 gives b, 1 a, 2 d, 3 c, anything higher "?"; digit 5
  // with s = 1 gives "5a".
  return FORMATBOUNDED("%u%s", d, s < 4 ? SET_LETTERS[s] : "?");
}

enum class C128Set { A, B, C };

// Renders one data codeword in the current set. A latch (99, 100 or 101) rewrites `set`, and 98
// also sets `shift`; the caller undoes the shift after the next codeword. BADCHAR is tested first,
// so it never reaches the value cases.
std::string c128_item(uint32_t v, C128Set& set, bool& shift) {
  const int32_t sv = static_cast<int32_t>(v);
  if (v == BADCHAR) return std::string(BADCHARDESC);
  if (set == C128Set::C) {
    // Set C values 0 to 99 are zero-padded digit pairs: 7 gives "07". That includes 98 and 99, so
    // a shift or a latch to C never happens in set C.
    if (v <= 99) return FORMATBOUNDED("%.2d", sv);
    switch (v) {
      case 100: set = C128Set::B; return "SubsetB";
      case 101: set = C128Set::A; return "SubsetA";
      case 102: return "F1";
      case 103: case 104: case 105: return "BadStart";
      case 106: case 107: return "Stop";
      // In sets A and B the Kraft end value reaches the default case and shows as A{209} or
      // B{209}.
      case C128_KRAFT_END: return "K\xBB";
      default: return FORMATBOUNDED("C{%d}", sv);
    }
  }
  const bool in_a = set == C128Set::A;
  if (v == 0) return "SP";
  if (v <= 63) return one_char(v + 32);
  // Values 64 to 94 are control names in set A and characters 96 to 126 in set B: 65 gives "SOH"
  // in A and "a" in B.
  if (v <= 94) return in_a ? std::string(CONTROLCHARNAMES[v - 64]) : one_char(v + 32);
  switch (v) {
    case 95: return in_a ? "US" : "DEL";
    case 96: return "F3";
    case 97: return "F2";
    case 98:
      set = in_a ? C128Set::B : C128Set::A;
      shift = true;
      return "Shift";
    case 99: set = C128Set::C; return "SubsetC";
    case 100:
      if (!in_a) return "F4";
      set = C128Set::B;
      return "SubsetB";
    case 101:
      if (in_a) return "F4";
      set = C128Set::A;
      return "SubsetA";
    case 102: return "F1";
    case 103: case 104: case 105: return "BadStart";
    case 106: case 107: return "Stop";
    default: return FORMATBOUNDED(in_a ? "A{%d}" : "B{%d}", sv);
  }
}

std::string rss_item(uint32_t w) {
  const uint32_t v = w & RSS_VALUE_MASK;
  std::string item;
  if (v == RSS_GUARD) {
    if (w == BADCHAR) return "???";
    item = "|";
  } else if (v == RSS_GUARD_BANG) {
    item = "!";
  } else if (v == RSS_GUARD_PLUS) {
    item = "|+";
  } else if (w & RSS_EXPANDED) {
    const bool reversed = (w & RSS_REVERSED) != 0;
    if (w & RSS_PATTERN) {
      const std::string letter = one_char(65 + v);
      item = reversed ? "<" + letter + "2" : letter + "1>";
    } else {
      item = reversed ? FORMATBOUNDED("<%u", v) : FORMATBOUNDED("%u>", v);
    }
  } else {
    std::string prefix;
    if (w & RSS_PATTERN) prefix += 'F';
    if (w & RSS_LIMITED) prefix += 'L';
    item = (w & RSS_REVERSED) ? "<" + prefix + FORMATBOUNDED("%u", v)
                              : prefix + FORMATBOUNDED("%u>", v);
  }
  // The parity mark is put in front of every kind of item, guards included.
  if (w & RSS_PARITY) item.insert(item.begin(), '.');
  return item;
}

}  // namespace

std::string_view SYMBNAME(SYMB_E symbology) {
  // The range is checked before indexing, so no SYMB_E value can read outside the table.
  if (symbology < NOSYMB || symbology > MAXSYMB) return SYMBNAMES.front();
  return SYMBNAMES[static_cast<size_t>(symbology + 1)];
}

bool ISSTRUCTUREOK(int32_t LLVERR, int32_t FORMERR, int32_t ERRMASK) {
  // ERRMASK is read as unsigned, so a negative value is tested by its bits. A mask holding only
  // bits outside STRUCTURE_FAULTS, with both counts 0, still gives true.
  return LLVERR == 0 && FORMERR == 0 && (static_cast<uint32_t>(ERRMASK) & STRUCTURE_FAULTS) == 0;
}

// Bytes below 32 become their name between the open and close marks (29 gives GS); ampersands are
// doubled only when ESCAPEAMP is set; the four function bytes and 0xFF become visible marks; every
// other byte passes unchanged. The reserve is only a lower bound, since names lengthen the text.
std::string DISPLAYC128STRING(std::string_view S, bool ESCAPEAMP) {
  std::string out;
  out.reserve(S.size());
  for (const char ch : S) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 32) {
      out += CONTROLNAMEOPEN;
      out += CONTROLCHARNAMES[b];
      out += CONTROLNAMECLOSE;
      continue;
    }
    switch (b) {
      case '&': out += ESCAPEAMP ? "&&" : "&"; break;
      case 0x80: out += VISIBLEFUNC1; break;
      case 0x81: out += VISIBLEFUNC2; break;
      case 0x82: out += VISIBLEFUNC3; break;
      case 0x83: out += VISIBLEFUNC4; break;
      case 0xFF: out += VISIBLEBADCHAR; break;
      default: out += ch; break;
    }
  }
  return out;
}

std::string SHOWRAWHEXCHAR(uint32_t B) {
  if (B == BADCHAR) return std::string(BADCHARDESC);
  // At least two upper-case hex digits: 10 gives "0A", 300 gives "12C".
  return FORMATBOUNDED("%.2X", B);
}

void DISPLAYRAWDIM(StringList& RESULT, SYMB_E SYMBOLOGY, const RAWARRAY* RAW) {
  // Cleared first, so a null or empty list leaves RESULT empty rather than holding an earlier
  // rendering; the renderers themselves append.
  RESULT.clear();
  if (codewords(RAW).empty()) return;
  switch (SYMBOLOGY) {
    case EAN: DISPLAYRAWEANDIM(RESULT, RAW); break;
    case C39: DISPLAYRAWC39DIM(RESULT, RAW); break;
    case ITF: DISPLAYRAWITFDIM(RESULT, RAW); break;
    case CBAR: DISPLAYRAWCBARDIM(RESULT, RAW); break;
    case C128: DISPLAYRAWC128DIM(RESULT, RAW); break;
    case RSS: DISPLAYRAWRSSDIM(RESULT, RAW); break;
    default: DISPLAYRAWUNKNOWNDIM(RESULT, RAW); break;
  }
}

// A low nibble of 0 to 9 is a digit with its set letter; the listed values with a low nibble of 10
// to 15 are guard and separator marks. Example: 0x07 gives "7b" and 0x2C gives "||>"; any other
// byte shows as two hex digits.
void DISPLAYRAWEANDIM(StringList& RESULT, const RAWARRAY* RAW) {
  for (const uint32_t w : codewords(RAW)) {
    const uint32_t b = w & 0xFF;
    const uint32_t d = b % 16;
    if (d < 10) {
      RESULT.push_back(ean_item_digit(d, b / 16));
      continue;
    }
    switch (b) {
      case 0x2A: RESULT.emplace_back("<||"); break;
      case 0x2B: RESULT.emplace_back("||"); break;
      case 0x2C: RESULT.emplace_back("||>"); break;
      case 0x2D: RESULT.emplace_back("|||>"); break;
      case 0x2E: RESULT.emplace_back(" +"); break;
      case 0x2F: RESULT.emplace_back("."); break;
      case 0x3A: break;  // filler before an add-on
      default: RESULT.push_back(FORMATBOUNDED("%.2X", b)); break;
    }
  }
}

void DISPLAYRAWC39DIM(StringList& RESULT, const RAWARRAY* RAW) {
  for (const uint32_t w : codewords(RAW)) {
    if (w == BADCHAR)
      RESULT.emplace_back(BADCHARDESC);
    else if (w == 32)
      RESULT.emplace_back("_");
    else
      RESULT.push_back(one_char(w));
  }
}

void DISPLAYRAWITFDIM(StringList& RESULT, const RAWARRAY* RAW) {
  for (const uint32_t w : codewords(RAW)) {
    // Values 10 and 11 are the start and stop marks; digit values go through SHOWRAWHEXCHAR, so 7
    // shows as "07".
    if (w == 10)
      RESULT.emplace_back(STARTDESC);
    else if (w == 11)
      RESULT.emplace_back(STOPDESC);
    else
      RESULT.push_back(SHOWRAWHEXCHAR(w));
  }
}

void DISPLAYRAWCBARDIM(StringList& RESULT, const RAWARRAY* RAW) {
  for (const uint32_t w : codewords(RAW)) RESULT.push_back(one_char(w));
}

void DISPLAYRAWUNKNOWNDIM(StringList& RESULT, const RAWARRAY* RAW) {
  // Hex without padding: 255 gives "FF".
  for (const uint32_t w : codewords(RAW)) RESULT.push_back(FORMATBOUNDED("%X", w));
}

void DISPLAYRAWC128DIM(StringList& RESULT, const RAWARRAY* RAW) {
  const auto cw = codewords(RAW);
  if (cw.empty()) return;
  // Set A is the fallback when the start codeword is not recognised; the remaining codewords are
  // still rendered.
  C128Set set = C128Set::A;
  switch (cw[0]) {
    case 103: RESULT.emplace_back("StartA"); set = C128Set::A; break;
    case 104: RESULT.emplace_back("StartB"); set = C128Set::B; break;
    case 105: RESULT.emplace_back("StartC"); set = C128Set::C; break;
    case C128_KRAFT_START: RESULT.emplace_back("\xABK"); set = C128Set::C; break;
    default: RESULT.push_back(FORMATBOUNDED("BadStart(%d)", static_cast<int32_t>(cw[0]))); break;
  }
  // A shift makes exactly the next codeword render in the other of sets A
  // and B; afterwards the shifting set returns unless that codeword itself
  // changed the set.
  bool shift = false;
  for (size_t i = 1; i < cw.size(); ++i) {
    const bool shifted = shift && set != C128Set::C;
    shift = false;
    const C128Set before = set;
    RESULT.push_back(c128_item(cw[i], set, shift));
    // Example: in set B, 98 then 65 gives "Shift", "SOH" and returns to B; in set A, 98 then 99
    // gives "Shift", "SubsetC" and stays in C, because that codeword latched.
    if (shifted && set == before) set = (set == C128Set::A) ? C128Set::B : C128Set::A;
  }
}

void DISPLAYRAWRSSDIM(StringList& RESULT, const RAWARRAY* RAW) {
  // Unlike the other renderers this one clears RESULT itself, so calling it directly replaces the
  // list instead of appending to it.
  RESULT.clear();
  for (const uint32_t w : codewords(RAW)) RESULT.push_back(rss_item(w));
}

// WHEN is turned into minutes, the local bias is removed and the sum becomes days past the Unix
// epoch day. The offset in force today is used, not the one in force at WHEN.
double SCANDATETIME(int32_t WHEN) {
  // The current offset of local time from UTC, as the C library knows it
  // (daylight time included when it is in effect now).
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  double bias_minutes = 0.0;
  // tm_gmtoff is seconds east of UTC, so the bias is minutes west: UTC+1 gives -60, and WHEN 0
  // becomes 25569 + 60 / 1440, 01:00 on 1970-01-01. If localtime_r fails, the bias stays 0 and the
  // result is UTC.
  if (localtime_r(&now, &local) != nullptr) bias_minutes = -static_cast<double>(local.tm_gmtoff) / 60.0;
  constexpr double UNIX_EPOCH_DAYS = 25569.0;  // 1970-01-01 counted from 1899-12-30
  return UNIX_EPOCH_DAYS + (static_cast<double>(WHEN) / 60.0 - bias_minutes) / 1440.0;
}

std::string FORMATDATETIME(double when, const RegionalSettings& settings) {
  // Whole seconds, rounded, so that 23:59:59.6 does not show as 23:59:59.
  const long long total_seconds = std::llround(when * 86400.0);
  long long days = total_seconds / 86400;
  long long secs = total_seconds % 86400;
  // Division truncates toward zero, so negative totals are moved down one day: -1 second gives day
  // -1 at 86399 seconds, 1899-12-29 23:59:59.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  const long long z = days - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char buf[96];
  const int n = std::snprintf(buf, sizeof buf, "%04lld%c%02lld%c%02lld %02lld%c%02lld%c%02lld", year,
                              settings.date_separator, month, settings.date_separator, day,
                              secs / 3600, settings.time_separator, secs / 60 % 60,
                              settings.time_separator, secs % 60);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// Signed 32-bit arithmetic lets samples outside the range give negative or above-one fractions
// instead of wrapping: ADMIN 1000, ADMAX 3000, sample 2000 gives 0.5 and sample 500 gives -0.25. A
// null reader also gives 0.
double ADVALTOREAL(uint16_t ADVAL, const TNEWREADERINFO* READER) {
  if (READER == nullptr) return 0.0;
  const int32_t range = static_cast<int32_t>(READER->ADMAX) - static_cast<int32_t>(READER->ADMIN);
  if (range == 0) return 0.0;
  const int32_t offset = static_cast<int32_t>(ADVAL) - static_cast<int32_t>(READER->ADMIN);
  return static_cast<double>(offset) / static_cast<double>(range);
}

double ADVALTOPERCENT(uint16_t ADVAL, const TNEWREADERINFO* READER) {
  // The same fraction scaled by 100: sample 2000 in the range above gives 50.
  return 100.0 * ADVALTOREAL(ADVAL, READER);
}

}  // namespace scanutils
