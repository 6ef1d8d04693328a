/*
 * Runs the patterns of scan_format.h at run time. scan_pattern walks a pattern against a
 * TextScanner: it matches literal characters, lets each blank or '\n' skip any white space, and
 * puts each converted field into the next ScanTarget. format_pattern appends the literal text and
 * the next FormatValue for each directive. Both index their lists without bounds checks, relying
 * on the counts that scan_line and format_line check at compile time.
 */
#include "store/scan_format.h"

#include <charconv>

namespace gradex {

namespace {

// Narrowing keeps only the low bits, so 70000 stored into a U16 target reads back as 4464.
void store(const ScanTarget& t, int64_t v) {
  switch (t.kind) {
    case ScanTarget::Kind::I16: *static_cast<int16_t*>(t.place) = static_cast<int16_t>(v); break;
    case ScanTarget::Kind::U16: *static_cast<uint16_t*>(t.place) = static_cast<uint16_t>(v); break;
    case ScanTarget::Kind::I32: *static_cast<int32_t*>(t.place) = static_cast<int32_t>(v); break;
    case ScanTarget::Kind::U32: *static_cast<uint32_t*>(t.place) = static_cast<uint32_t>(v); break;
    case ScanTarget::Kind::I64: *static_cast<int64_t*>(t.place) = v; break;
    case ScanTarget::Kind::F32: break;  // excluded when the pattern is compiled
  }
}

template <typename T>
void append_number(std::string& out, T value, int base, int pad_width) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, base);
  (void)ec;  // the buffer holds every 64-bit value
  const auto digits = static_cast<int>(end - buf);
  // Zeros go before the digits, and to_chars writes hex in lowercase: 0x1a with pad width 4 prints
  // as 001a.
  if (digits < pad_width) out.append(static_cast<size_t>(pad_width - digits), '0');
  out.append(buf, end);
}

void append_real(std::string& out, double value, int precision) {
  char buf[64];
  // General format at a given precision prints as %g would, so 0.1f widened to double prints as
  // 0.100000001 under %.9g.
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  (void)ec;  // %g output of a double never exceeds the buffer
  out.append(buf, end);
}

}  // namespace

int scan_pattern(TextScanner& in, std::string_view pattern, std::span<const ScanTarget> targets) {
  int converted = 0;
  size_t next = 0;
  const auto input_ended = [&] { return converted == 0 ? -1 : converted; };
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (is_c_space(static_cast<unsigned char>(c))) {
      in.skip_space();
      continue;
    }
    if (c != '%') {
      if (in.at_end()) return input_ended();
      // A literal that does not match stops the scan with the fields converted so far, and that
      // character stays unread.
      if (in.peek() != static_cast<unsigned char>(c)) return converted;
      in.get();
      continue;
    }
    const Directive d = parse_directive(pattern, i);
    // Skips the rest of the directive; the loop's own increment then moves past its last
    // character.
    i += d.length - 1;
    in.skip_space();
    if (in.at_end()) return input_ended();
    const ScanTarget& target = targets[next++];
    if (d.conversion == Conversion::Float) {
      const std::optional<float> v = in.read_float();
      if (!v) return converted;
      *static_cast<float*>(target.place) = *v;
    } else {
      const std::optional<int64_t> v = in.read_integer(d.conversion == Conversion::Hex ? 16 : 10);
      // The pattern psp=%d,%d on the input psp=3,x converts 3, fails at the 'x' and returns 1, and
      // read_integer leaves the 'x' unread.
      if (!v) return converted;
      store(target, *v);
    }
    ++converted;
  }
  return converted;
}

void format_pattern(std::string& out, std::string_view pattern, std::span<const FormatValue> values) {
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // This check comes before the literal case, so every '\n' in a pattern's text becomes CR LF.
    if (c == '\n') {
      out += "\r\n";
      continue;
    }
    if (c != '%') {
      out += c;
      continue;
    }
    const Directive d = parse_directive(pattern, i);
    i += d.length - 1;
    const FormatValue& v = values[next++];
    switch (d.conversion) {
      // Without 'h' the value is printed through a 32-bit cast, so 'l' and no modifier print the
      // same way.
      case Conversion::Signed:
        if (d.short_width)
          append_number(out, static_cast<int16_t>(v.integer), 10, d.pad_width);
        else
          append_number(out, static_cast<int32_t>(v.integer), 10, d.pad_width);
        break;
      case Conversion::Unsigned:
        if (d.short_width)
          append_number(out, static_cast<uint16_t>(v.integer), 10, d.pad_width);
        else
          append_number(out, static_cast<uint32_t>(v.integer), 10, d.pad_width);
        break;
      case Conversion::Hex:
        if (d.short_width)
          append_number(out, static_cast<uint16_t>(v.integer), 16, d.pad_width);
        else
          append_number(out, static_cast<uint32_t>(v.integer), 16, d.pad_width);
        break;
      case Conversion::Float: append_real(out, v.real, d.precision); break;
      case Conversion::Char: out += static_cast<char>(v.integer); break;
      case Conversion::Text: out += v.text; break;
    }
  }
}

}  // namespace gradex
