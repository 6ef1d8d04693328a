// The scan file's line formats, written as formatted-I/O patterns
// ("psp=%d,%d,%d %ld %hd,%hd\n") and applied both ways:
//   format_line<P>(out, values...)  prints like printf in the "C" locale,
//                                   with every '\n' stored as CR LF;
//   scan_line<P>(scanner, targets...) reads like scanf: a blank or '\n'
//                                   matches any run of white space, numeric
//                                   conversions skip white space first, and
//                                   the answer is the number of fields
//                                   converted (-1 when the input ended first).
// Integer fields are read as 64-bit values and narrowed to the target's
// width; the pattern's length modifiers only matter for printing.  The
// number of conversions and the kind of every value are checked when the
// pattern is compiled.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "store/text_scanner.h"

namespace gradex {

template <size_t N>
struct Pattern {
  char text[N] = {};
  consteval Pattern(const char (&s)[N]) { std::copy_n(s, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

enum class Conversion : uint8_t { Signed, Unsigned, Hex, Float, Char, Text };

// One '%' directive: "%[0][width][.precision][h|l]conversion".
struct Directive {
  Conversion conversion = Conversion::Signed;
  bool short_width = false;  // 'h': 16-bit
  int pad_width = 0;         // "%04x": at least 4 digits, zero-padded
  int precision = 6;         // "%.9g"
  size_t length = 0;         // characters of the directive in the pattern
};

constexpr Directive parse_directive(std::string_view p, size_t at) {
  Directive d;
  size_t i = at + 1;
  while (i < p.size() && p[i] >= '0' && p[i] <= '9') d.pad_width = d.pad_width * 10 + (p[i++] - '0');
  if (i < p.size() && p[i] == '.') {
    d.precision = 0;
    for (++i; i < p.size() && p[i] >= '0' && p[i] <= '9'; ++i) d.precision = d.precision * 10 + (p[i] - '0');
  }
  while (i < p.size() && (p[i] == 'h' || p[i] == 'l')) d.short_width = p[i++] == 'h';
  const char c = i < p.size() ? p[i] : '\0';
  d.conversion = c == 'd' ? Conversion::Signed
               : c == 'u' ? Conversion::Unsigned
               : c == 'x' ? Conversion::Hex
               : c == 'g' ? Conversion::Float
               : c == 'c' ? Conversion::Char
                          : Conversion::Text;
  d.length = i + 1 - at;
  return d;
}

template <Pattern P>
constexpr size_t kDirectiveCount = [] {
  size_t n = 0;
  const std::string_view v = P.view();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == '%') {
      i += parse_directive(v, i).length - 1;
      ++n;
    }
  return n;
}();

template <Pattern P>
constexpr std::array<Conversion, kDirectiveCount<P>> kConversions = [] {
  std::array<Conversion, kDirectiveCount<P>> out{};
  size_t n = 0;
  const std::string_view v = P.view();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == '%') {
      const Directive d = parse_directive(v, i);
      out[n++] = d.conversion;
      i += d.length - 1;
    }
  return out;
}();

// ---------------------------------------------------------------- scanning

// Where one converted field goes.
struct ScanTarget {
  enum class Kind : uint8_t { I16, U16, I32, U32, I64, F32 } kind;
  void* place;
  ScanTarget(int16_t* p) : kind(Kind::I16), place(p) {}
  ScanTarget(uint16_t* p) : kind(Kind::U16), place(p) {}
  ScanTarget(int32_t* p) : kind(Kind::I32), place(p) {}
  ScanTarget(uint32_t* p) : kind(Kind::U32), place(p) {}
  ScanTarget(int64_t* p) : kind(Kind::I64), place(p) {}
  ScanTarget(float* p) : kind(Kind::F32), place(p) {}
};

int scan_pattern(TextScanner& in, std::string_view pattern, std::span<const ScanTarget> targets);

template <Pattern P, typename... T>
int scan_line(TextScanner& in, T*... targets) {
  static_assert(kDirectiveCount<P> == sizeof...(T), "one target per conversion");
  static_assert(
      [] {
        constexpr bool is_float[] = {false, std::is_same_v<T, float>...};
        for (size_t i = 0; i < sizeof...(T); ++i) {
          const Conversion c = kConversions<P>[i];
          if (c == Conversion::Char || c == Conversion::Text) return false;
          if ((c == Conversion::Float) != is_float[i + 1]) return false;
        }
        return true;
      }(),
      "floating-point conversions take float targets, integer ones integers");
  const std::array<ScanTarget, sizeof...(T)> list = {ScanTarget(targets)...};
  return scan_pattern(in, P.view(), list);
}

// ---------------------------------------------------------------- printing

// One value to print.
struct FormatValue {
  enum class Kind : uint8_t { Integer, Real, Text } kind;
  int64_t integer = 0;
  double real = 0.0;
  std::string_view text;
  template <typename T>
    requires std::is_integral_v<T>
  FormatValue(T v) : kind(Kind::Integer), integer(static_cast<int64_t>(v)) {}
  FormatValue(float v) : kind(Kind::Real), real(v) {}
  FormatValue(double v) : kind(Kind::Real), real(v) {}
  FormatValue(std::string_view v) : kind(Kind::Text), text(v) {}
};

void format_pattern(std::string& out, std::string_view pattern, std::span<const FormatValue> values);

template <Pattern P, typename... A>
void format_line(std::string& out, A... values) {
  static_assert(kDirectiveCount<P> == sizeof...(A), "one value per conversion");
  static_assert(
      [] {
        constexpr bool is_real[] = {false, std::is_floating_point_v<A>...};
        constexpr bool is_text[] = {false, std::is_convertible_v<A, std::string_view>...};
        for (size_t i = 0; i < sizeof...(A); ++i) {
          const Conversion c = kConversions<P>[i];
          if ((c == Conversion::Float) != is_real[i + 1]) return false;
          if ((c == Conversion::Text) != is_text[i + 1]) return false;
        }
        return true;
      }(),
      "value kinds must match the conversions");
  const std::array<FormatValue, sizeof...(A)> list = {FormatValue(values)...};
  format_pattern(out, P.view(), list);
}

}  // namespace gradex
