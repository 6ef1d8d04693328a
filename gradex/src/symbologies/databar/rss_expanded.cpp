// GS1 DataBar Expanded element string: the data characters' bits (linkage
// flag, encodation method, compressed fields and the general-purpose
// numeric / alphanumeric / ISO 646 encodation) turned into Application
// Identifiers and their data, FNC1 stored as 0x80.  The bit fields and
// the mode tables are those of ISO/IEC 24724:2011, GS1 DataBar Expanded
// data encodation (each named where it is used below).
#include <cstdio>
#include <cstring>

#include "symbologies/databar/rss.h"

namespace gradex {

using namespace rss;

namespace {

constexpr int kBufferWords = 22;
constexpr int kBufferBits = 16 * kBufferWords;
constexpr uint8_t kFnc1 = 0x80;
constexpr const char kInvalidExpanded[] = "Invalid GS1 Databar (Expanded)";

struct BitBuffer {
  uint16_t w[kBufferWords] = {};
};

void report_range(int32_t pos, int32_t count) { std::printf("\nerror %d, %d\n", pos, count); }

bool in_range(int32_t pos, int32_t count) {
  return pos >= 0 && count >= 0 && count <= 16 && pos + count <= kBufferBits;
}

}  // namespace

uint32_t rss_get_bits(const uint16_t* buffer, int32_t pos, int32_t count) {
  if (!in_range(pos, count)) {
    report_range(pos, count);
    return 0;
  }
  uint32_t v = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t b = pos + i;
    v = (v << 1) | ((buffer[b / 16] >> (15 - b % 16)) & 1u);
  }
  return v;
}

void rss_put_bits(uint16_t* buffer, int32_t pos, int32_t count, uint32_t value) {
  if (!in_range(pos, count)) {
    report_range(pos, count);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t b = pos + i;
    const uint16_t mask = static_cast<uint16_t>(1u << (15 - b % 16));
    if ((value >> (count - 1 - i)) & 1u)
      buffer[b / 16] = static_cast<uint16_t>(buffer[b / 16] | mask);
    else
      buffer[b / 16] = static_cast<uint16_t>(buffer[b / 16] & ~mask);
  }
}

namespace {

struct MethodField {
  int32_t method;
  int32_t header;
  int32_t vlf;  // the variable-length field's two bits, -1 when there is none
};

// The encodation method field after the linkage flag and its variable-length
// symbol field: ISO/IEC 24724:2011, GS1 DataBar Expanded, the encodation
// method field ("1", "00", "0100", "0101", "01100", "01101", "0111000" ..
// "0111111").
MethodField method_field(uint32_t v) {
  const uint32_t m = (v >> 4) & 0x7F;
  if (m >= 64) return {1, 4, static_cast<int32_t>((v >> 8) & 3)};
  if (m < 32) return {0, 5, static_cast<int32_t>((v >> 7) & 3)};
  if (m < 48) return {static_cast<int32_t>((v >> 7) & 7), 5, -1};
  if (m < 56) return {static_cast<int32_t>((v >> 6) & 0xF), 8, static_cast<int32_t>((v >> 4) & 3)};
  return {static_cast<int32_t>(m), 8, -1};
}

// The fewest and most symbol characters each method may fill: this
// reader's own limits (the fixed-length methods' exact counts follow from
// their fields, the open ones end at 22 characters, the standard's most).
void method_limits(int32_t method, int32_t* lo, int32_t* hi) {
  switch (method) {
    case 0: *lo = 4; *hi = 22; break;
    case 1: *lo = 5; *hi = 22; break;
    case 4: case 5: *lo = *hi = 6; break;
    case 12: *lo = 6; *hi = 22; break;
    case 13: *lo = 7; *hi = 22; break;
    default: *lo = *hi = 8; break;
  }
}

struct Packed {
  int32_t code = 0;  // 0 or a text code
  int32_t method = 0;
  int32_t bits = 0;
};

Packed pack_bits(Codewords cw, BitBuffer& buf) {
  Packed p;
  if (cw.count < 5) {
    p.code = kTextLength;
    return p;
  }
  const uint32_t first = cw[3] & 0xFFF;
  const MethodField mf = method_field(first);
  p.method = mf.method;
  const int32_t lead = 12 - mf.header;
  rss_put_bits(buf.w, 0, lead, first);
  p.bits = lead;
  int32_t n = 2;
  for (uint32_t i = 4; i + 1 < cw.count; ++i) {
    if (is_pattern(cw[i])) continue;
    if (p.bits + 12 > kBufferBits) {
      p.code = kTextLength;
      return p;
    }
    rss_put_bits(buf.w, p.bits, 12, cw[i] & 0xFFF);
    p.bits += 12;
    ++n;
  }
  int32_t lo = 0, hi = 0;
  method_limits(mf.method, &lo, &hi);
  if (n < lo || n > hi) {
    p.code = kTextLength;
    return p;
  }
  // The variable-length symbol field: its first bit the parity of the
  // symbol character count, its second whether more than 14 (ISO/IEC
  // 24724:2011, GS1 DataBar Expanded, variable length symbol field).
  if (mf.vlf >= 0) {
    if (((mf.vlf >> 1) & 1) != n % 2) {
      p.code = kTextParityBit;
      return p;
    }
    if ((mf.vlf & 1) != (n > 14 ? 1 : 0)) {
      p.code = kTextSizeBit;
      return p;
    }
  }
  return p;
}

// Writes the text being decoded; any overflow fails the decode.
struct Writer {
  TextBuffer& text;
  bool ok = true;
  void ch(uint8_t c) { ok = text.push(c) && ok; }
  void str(const char* s) {
    ok = text.append(reinterpret_cast<const uint8_t*>(s), static_cast<uint32_t>(std::strlen(s))) &&
         ok;
  }
};

class Decoder {
 public:
  Decoder(const BitBuffer& buf, Writer& out) : buf_(buf), out_(out) {}

  uint32_t G(int32_t p, int32_t k) const { return rss_get_bits(buf_.w, p, k); }

  // "01" and the 14 digits of a GTIN whose first digit is `lead` (-1: the
  // first digit comes from 4 bits at 0) and whose 12 further digits are
  // four 10-bit groups at p.
  bool gtin(int32_t lead, int32_t p) {
    char d[32];
    int32_t first = lead;
    if (first < 0) first = static_cast<int32_t>(G(0, 4));
    if (first > 9) return false;
    int32_t groups[4];
    for (int i = 0; i < 4; ++i) {
      groups[i] = static_cast<int32_t>(G(p + 10 * i, 10));
      if (groups[i] >= 1000) return false;
    }
    std::snprintf(d, sizeof d, "%01d%03d%03d%03d%03d", first, groups[0], groups[1], groups[2],
                  groups[3]);
    gtin_check_digit(d);
    out_.str("01");
    out_.str(d);
    return true;
  }

  bool general_purpose(int32_t p, int32_t end);

 private:
  enum class Mode { kNumeric, kAlpha, kIso };
  bool numeric(int32_t& p, int32_t r, Mode& mode, bool& done);
  bool alpha(int32_t& p, int32_t r, Mode& mode, bool& done);
  bool iso(int32_t& p, int32_t r, Mode& mode, bool& done);

  const BitBuffer& buf_;
  Writer& out_;
};

// ISO/IEC 24724:2011, GS1 DataBar Expanded general-purpose data encodation:
// the alphanumeric and ISO/IEC 646 mode tables (their values outside the
// letter and digit ranges, which the code below computes).
constexpr const char kAlphaTable[] = "*,-./^";  // values 58..63
// ISO 646 values 232..255; 0 marks a value that fails the decode.
constexpr const char kIsoTable[] = "!\"%&'()*+,-./:;<=>?_ ^";
constexpr int kIsoTableLast = 253;

// Numeric mode: 7 bits per digit pair (8 + 11 x first + second, 10 for
// FNC1), "0000" latches to alphanumeric; with fewer than 7 bits left, 4
// bits carry a last digit (ISO/IEC 24724:2011, GS1 DataBar Expanded,
// numeric encodation).
bool Decoder::numeric(int32_t& p, int32_t r, Mode& mode, bool& done) {
  if (r < 4) {
    done = true;
  } else if (r < 7) {
    const uint32_t v = G(p, 4);
    if (v != 0) out_.ch(static_cast<uint8_t>(v + 47));
    done = true;
  } else {
    const uint32_t v = G(p, 7);
    if (v < 8) {
      p += 4;
      mode = Mode::kAlpha;
    } else {
      const uint32_t a = (v - 8) / 11, b = (v - 8) % 11;
      out_.ch(a < 10 ? static_cast<uint8_t>('0' + a) : kFnc1);
      out_.ch(b < 10 ? static_cast<uint8_t>('0' + b) : kFnc1);
      p += 7;
    }
  }
  return true;
}

bool Decoder::alpha(int32_t& p, int32_t r, Mode& mode, bool& done) {
  if (r < 5) {
    done = true;
  } else if (r == 5) {
    const uint32_t v = G(p, 5);
    if (v > 4 && v < 63) out_.ch(static_cast<uint8_t>(v + 43));
    done = true;
  } else {
    const uint32_t v = G(p, 6);
    if (v < 8) {
      p += 3;
      mode = Mode::kNumeric;
    } else if (v == 8 || v == 9) {
      p += 5;
      mode = Mode::kIso;
    } else if (v < 32) {
      p += 5;
      if (v >= 30) {
        out_.ch(kFnc1);
        mode = Mode::kNumeric;
      } else {
        out_.ch(static_cast<uint8_t>(v / 2 + 43));
      }
    } else if (v < 58) {
      out_.ch(static_cast<uint8_t>(v + 33));
      p += 6;
    } else {
      p += 6;
      const char c = kAlphaTable[v - 58];
      out_.ch(static_cast<uint8_t>(c));
      if (c == '^') mode = Mode::kNumeric;
    }
  }
  return true;
}

bool Decoder::iso(int32_t& p, int32_t r, Mode& mode, bool& done) {
  if (r < 5) {
    done = true;
  } else if (r == 5 || r == 6) {
    const uint32_t v = G(p, 5);
    if (v > 4 && v < 63) out_.ch(static_cast<uint8_t>(v + 43));
    done = true;
  } else if (r == 7) {
    const uint32_t v = G(p, 7);
    if (v >= 64 && v < 90) {
      out_.ch(static_cast<uint8_t>(v + 1));
    } else if (v >= 90 && v < 116) {
      out_.ch(static_cast<uint8_t>(v + 7));
    } else {
      // Not a letter: the top 5 bits read as with 5 or 6 bits left, so a
      // final digit before the pad bits is kept.
      const uint32_t v5 = v >> 2;
      if (v5 > 4 && v5 < 63) out_.ch(static_cast<uint8_t>(v5 + 43));
    }
    done = true;
  } else {
    const uint32_t v = G(p, 8);
    if (v < 32) {
      p += 3;
      mode = Mode::kNumeric;
    } else if (v < 40) {
      p += 5;
      mode = Mode::kAlpha;
    } else if (v < 128) {
      p += 5;
      if (v >= 120) {
        out_.ch(kFnc1);
        mode = Mode::kNumeric;
      } else {
        out_.ch(static_cast<uint8_t>(v / 8 + 43));
      }
    } else if (v < 180) {
      out_.ch(static_cast<uint8_t>(v / 2 + 1));
      p += 7;
    } else if (v < 232) {
      out_.ch(static_cast<uint8_t>(v / 2 + 7));
      p += 7;
    } else {
      p += 8;
      if (static_cast<int>(v) > kIsoTableLast) return false;  // "~": unassigned
      const char c = kIsoTable[v - 232];
      out_.ch(static_cast<uint8_t>(c));
      if (c == '^') mode = Mode::kNumeric;
    }
  }
  return true;
}

bool Decoder::general_purpose(int32_t p, int32_t end) {
  Mode mode = Mode::kNumeric;
  bool done = false;
  while (!done && out_.ok) {
    const int32_t r = end - p;
    bool ok = true;
    switch (mode) {
      case Mode::kNumeric: ok = numeric(p, r, mode, done); break;
      case Mode::kAlpha: ok = alpha(p, r, mode, done); break;
      case Mode::kIso: ok = iso(p, r, mode, done); break;
    }
    if (!ok) return false;
  }
  if (!out_.ok) return false;
  if (out_.text.count > 0 && out_.text.items[out_.text.count - 1] == kFnc1) --out_.text.count;
  return true;
}

bool put_number(Writer& out, const char* format, long a, long b) {
  char d[32];
  std::snprintf(d, sizeof d, format, a, b);
  out.str(d);
  return true;
}

// The compressed fields of each method (GTIN, weight, price, date) before
// the general-purpose data: ISO/IEC 24724:2011, GS1 DataBar Expanded, the
// encodation methods' compressed data fields.
bool decode_element_string(const BitBuffer& buf, int32_t bits, int32_t method, Writer& out) {
  Decoder dec(buf, out);
  int32_t from = 0;
  if (method == 1) {
    if (!dec.gtin(-1, 4)) return false;
    from = 44;
  } else if (method == 4 || method == 5) {
    if (!dec.gtin(9, 0)) return false;
    long v = static_cast<long>(dec.G(40, 15));
    long ai = method == 4 ? 3103 : 3202;
    if (method == 5 && v > 9999) {
      ai = 3203;
      v -= 10000;
    }
    put_number(out, "%04ld%06ld", ai, v);
    from = 55;
  } else if (method == 12) {
    if (!dec.gtin(9, 0)) return false;
    char d[8];
    std::snprintf(d, sizeof d, "%04d", static_cast<int>(3920 + dec.G(40, 2)));
    out.str(d);
    from = 42;
  } else if (method == 13) {
    if (!dec.gtin(9, 0)) return false;
    put_number(out, "%04ld%03ld", static_cast<long>(3930 + dec.G(40, 2)),
               static_cast<long>(dec.G(42, 10)));
    from = 52;
  } else if (method >= 56 && method <= 63) {
    if (!dec.gtin(9, 0)) return false;
    const long w = static_cast<long>(dec.G(40, 4)) * 65536 + static_cast<long>(dec.G(44, 16));
    const long ai = (method % 2 == 0 ? 3100 : 3200) + w / 100000;
    put_number(out, "%04ld%06ld", ai, w % 100000);
    const long d = static_cast<long>(dec.G(60, 16));
    if (d < 38400) {
      char s[16];
      std::snprintf(s, sizeof s, "%02d%02ld%02ld%02ld", 11 + (method & 6), d / 384,
                    (d % 384) / 32 + 1, d % 32);
      out.str(s);
    }
    from = 76;
  } else if (method != 0) {
    return false;
  }
  if (from > bits) return false;
  return dec.general_purpose(from, bits) && out.ok;
}

}  // namespace

int32_t rss_expanded_string(TextBuffer& text, Codewords list) {
  BitBuffer buf;
  const Packed p = pack_bits(list, buf);
  int32_t code = p.code;
  if (code == 0) {
    text.clear();
    Writer out{text};
    if (!decode_element_string(buf, p.bits, p.method, out)) code = kTextUndecodable;
  }
  if (code != 0) {
    text.clear();
    text.append(reinterpret_cast<const uint8_t*>(kInvalidExpanded),
                static_cast<uint32_t>(sizeof kInvalidExpanded - 1));
  }
  return code;
}

}  // namespace gradex
