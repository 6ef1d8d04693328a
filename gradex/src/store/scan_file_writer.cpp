// Writing a verification as a stored scan file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/replacing_file.h"
#include "store/scan_file.h"
#include "store/scan_format.h"

namespace gradex {

namespace {

// "!?", the magic and their two line breaks.
constexpr size_t kHeaderBytes = 2 + 2 + kScanFileMagic.size() + 2;

void line_break(std::string& out) { out += "\r\n"; }

// Counts are written as the buffers can hold them, so every file written
// can be read back into a verification of the same shape.
int64_t bounded(int64_t value, int64_t low, int64_t high) { return std::clamp(value, low, high); }

// The version line: the text up to its first line break, cut to what the
// reader's line buffer holds.
std::string_view version_line(const char* version) {
  // A null version gives an empty view, so the version line is written as a bare line break.
  if (version == nullptr) return {};
  std::string_view v(version, strnlen(version, VERSIONLENGTH));
  // find returns npos when there is no '\n', and the min then keeps the whole text.
  v = v.substr(0, std::min(v.find('\n'), v.size()));
  return v.substr(0, std::min(v.size(), kMaxVersionChars));
}

// Writes the cop=, tip=, aip= and app= lines in that order. c.TIP, c.AIP and c.APP are
// dereferenced unchecked, so each must point at a valid record.
void write_codeinfo(std::string& out, const CODEINFO_T& c) {
  format_line<"cop=%.9g %u\n">(out, c.UNITSIZE, c.APERTURE);
  const TRADINFO_T& t = *c.TIP;
  format_line<"tip=%g,%g,%g %g %g,%g %g\n">(out, t.GAIN, t.WNR, t.Z, t.PCS, t.TOL, t.NBW, t.PCSMIN);
  const ANSIINFO_T& a = *c.AIP;
  format_line<"aip=%u,%u,%u,%u,%u %g,%g,%g %g,%g %g,%g\n">(
      out, a.RMIN, a.RMAX, a.SC, a.EC, a.TH, a.MODULATION, a.DEF, a.DEC, a.N, a.G, a.Z, a.S);
  const ANSIPARM_T& p = *c.APP;
  format_line<"app=%g,%g,%g,%g,%g,%g,%g %g\n">(out, p.RMIN, p.SYMBOLCONTRAST, p.EDGECONTRAST,
                                               p.MODULATION, p.DECODABILITY, p.DEFECTS,
                                               p.DECODE, p.OVERALL);
}

void write_reader(std::string& out, const TNEWREADERINFO& r) {
  format_line<"rip=%u,%u,%u,%u %u,%u,%ld,%u %u,%u %u,%u,%u,%u %ld\n">(
      out, r.SERIALNUMBER, r.FIRMWAREVERS, r.PROGCHECKSUM, r.BOOTCHECKSUM, r.RESOLUTION,
      r.WAVELENGTH, r.SIZEOFSAMPLE, r.NUMOFSAMPLES, r.READERTYPE, r.MOTIVEPOWER, r.CALMIN,
      r.CALMAX, r.ADMIN, r.ADMAX, r.LASTCAL);
}

// The largest element index the buffers allow: a DATASIZE of 100 gives 99, and a DATASIZE of 0 or
// below gives 0.
int64_t element_limit(const SCANINFO_T& s) { return std::max<int64_t>(s.DATASIZE, 1) - 1; }

void write_decode(std::string& out, const SCANINFO_T& s) {
  const BARCODE_T& b = *s.BCP;
  // bc is an index, not a count: the loop below prints BARS[0] through BARS[bc], so a bc of 4
  // writes five values.
  const int64_t bc = bounded(b.BC, 0, element_limit(s));
  format_line<"bcp=%d,%d,%d %d,%d %ld %x,%x\n">(out, b.FLAGS, b.LLVERR, b.FORMERR, b.SYMB, bc,
                                                b.ERRMASK, b.DMASK, b.DTYPE);
  for (int64_t k = 0; k <= bc; ++k) format_line<"%d ">(out, b.BARS[k]);
  line_break(out);

  // The count comes before its values, for example 3: followed by three codewords, and it is
  // capped at CODESIZE - 1.
  const int64_t codewords = bounded(b.RAW->COUNT, 0, CODESIZE - 1);
  format_line<"%d:">(out, codewords);
  for (int64_t k = 0; k < codewords; ++k) format_line<"%u ">(out, b.RAW->CW[k]);
  line_break(out);

  // Text bytes go out sign-extended, as the exchange format has them.
  const int64_t length = bounded(b.COOKED->LEN, 0, CODESIZE - 1);
  // Through the int8_t cast and the 32-bit unsigned print of %u, the byte 0xE9 becomes -23 and is
  // written as 4294967273.
  format_line<"%d:">(out, length);
  for (int64_t k = 0; k < length; ++k)
    format_line<"%u ">(out, static_cast<int8_t>(b.COOKED->TEXT[k]));
  line_break(out);

  for (const CHKDIGIT_T& cd : b.CHKDIGIT) format_line<"cdp=%d,%d\n">(out, cd.CDR, cd.CDC);
}

void write_profile(std::string& out, const ANALOGUE_T& a) {
  // Without MEM no samples are written, whatever SIZ says. start is kept within the capacity, and
  // count within what is left after start.
  const int64_t capacity = a.MEM ? a.SIZ : 0;
  const int64_t start = bounded(a.ANALOGUE_START, 0, capacity);
  const int64_t count = bounded(a.ANALOGUE_COUNT, 0, capacity - start);
  // Samples go out from index 0 up to start + count, so the header's third number equals the
  // number of values that follow.
  const int64_t samples = start + count;
  format_line<"anp=%d,%d %ld:">(out, start, count, samples);
  for (int64_t k = 1; k <= samples; ++k) {
    format_line<"%04x ">(out, a.MEM[k - 1]);
    // A break falls after the 12th value and then after every 16 more (28th, 44th, ...), so the
    // first row is shorter; the closing break ends the last row.
    if (k % 16 == 12) line_break(out);
  }
  line_break(out);
}

void write_traditional(std::string& out, const TRADSCAN_T& t) {
  for (const MARGINFO_T* m : {&t.LMAR, &t.RMAR})
    format_line<"mar=%u,%g,%u,%d %g\n">(out, m->NOMINAL, m->MODULES, m->ACTUAL, m->VALIDITY,
                                        m->LEEWAY);
  const int64_t cc = bounded(t.CC, 0, CODESIZE);
  format_line<"tsp=%d\n">(out, cc);
  for (int64_t k = 0; k < cc; ++k) {
    const CHARGAIN_T& g = t.CGP[k];
    format_line<"cgp=%u,%u,%u,%u %g,%lu,%g,%g,%d %g,%g,%g\n">(out, g.COUNT, g.SELEM, g.PATT,
                                                             g.CMODS, g.DKTOT, g.C, g.ACTDT,
                                                             g.ACTLT, g.ACTSP, g.G, g.N, g.Z);
  }
}

void write_ansi(std::string& out, const SCANINFO_T& s) {
  const ANSISCAN_T& a = *s.ASP;
  // The asp= line carries the bounded counts, so the lines that follow match it: cc cip= lines and
  // bc + 1 bip= lines.
  const int64_t cc = bounded(a.CC, 0, CODESIZE);
  const int64_t bc = bounded(a.BC, 0, element_limit(s));
  format_line<"asp=%d,%u,%u\n">(out, a.STRU, cc, bc);
  for (int64_t k = 0; k < cc; ++k) {
    const CHARINFO_T& c = a.CIP[k];
    format_line<"cip=%g,%u %g,%g %g %g %g,%d %g,%d %g,%d %g,%d %g,%g,%g,%g\n">(
        out, c.V, c.C, c.S, c.WB, c.RTB, c.RTS, c.A.NB.A, c.A.NB.C, c.A.NS.A, c.A.NS.C, c.A.WB.A,
        c.A.WB.C, c.A.WS.A, c.A.WS.C, c.E[0][0], c.E[0][1], c.E[1][0], c.E[1][1]);
  }
  for (int64_t k = 0; k <= bc; ++k) {
    const BARINFO_T& b = a.BIP[k];
    format_line<"bip=%d,%g,%u,%u,%u\n">(out, b.START, b.WIDTH, b.PEAK, b.INFLECTION, b.ERN);
  }
}

void write_scan(std::string& out, int64_t index, const SCANINFO_T& s) {
  // Each scan opens with a section header holding its index, counted from 0, followed by its
  // decode, profile, traditional, ANSI and code-info parts in that order.
  format_line<"[sip%d]\n">(out, index);
  write_decode(out, s);
  write_profile(out, *s.ANP);
  write_traditional(out, *s.TSP);
  write_ansi(out, s);
  write_codeinfo(out, *s.COP);
}

// Appends the extra data to the finished text.
int32_t append_extra(platform::ReplacingFile& file, uint32_t length, const void* extra) {
  // write_scan_file calls this only after the text stream has been written and closed.
  std::FILE* f = file.reopen_for_append();
  if (f == nullptr) return kWriteExtraCannotOpen;
  int32_t code = 0;
  // A stream error takes priority over a short count, and a failed close below replaces either
  // code.
  const size_t written = std::fwrite(extra, 1, length, f);
  if (std::ferror(f))
    code = kWriteExtraFailed;
  else if (written < length)
    code = kWriteExtraShort;
  if (!file.close()) code = kWriteExtraCloseFailed;
  return code;
}

}  // namespace

std::string format_scan_file(const POLYSCAN_T& v, uint32_t extra_length) {
  std::string out;
  // Only as many scans as both NUMSCANS and MAXSCANS allow are written, and psp= records that
  // smaller number.
  const int64_t scans = std::min(v.NUMSCANS, v.MAXSCANS);
  out.reserve(4096 + static_cast<size_t>(scans) * 65536);
  // Once each '\n' becomes CR LF, this gives exactly kHeaderBytes bytes: "!?", a break, the magic
  // and a break.
  format_line<"%c%c\n%s\n">(out, '!', '?', kScanFileMagic);
  format_line<"%s\n">(out, version_line(v.VERSION));
  format_line<"psp=%d,%d,%d %ld %hd,%hd\n">(out, v.MAXSCANS, scans, v.SCANUPTO, v.WHEN, v.NOUNIQUE,
                                            v.FLAGS);
  // A verification without reader data still gets a rip= line, filled with zeros.
  write_reader(out, v.READER ? *v.READER : TNEWREADERINFO{});
  write_codeinfo(out, v.AVGE[0]);
  for (int64_t i = 0; i < scans; ++i) write_scan(out, i, v.SIP[i]);
  // The trailer records extra_length whether or not extra bytes are appended later.
  format_line<"extra=%lu\n">(out, extra_length);
  return out;
}

// A null verification, then zero scans, then a missing or empty path are rejected in that order.
// The whole text is formatted in memory before the file is created.
int32_t write_scan_file(PSP psp, const char* path, uint32_t extra_length, const void* extra) {
  if (psp == nullptr) return kWriteNoVerification;
  if (psp->NUMSCANS == 0) return kWriteNoScans;
  if (path == nullptr || *path == '\0') return kWriteCannotCreate;
  const std::string text = format_scan_file(*psp, extra_length);
  platform::ReplacingFile file(path);
  std::FILE* f = file.stream();
  if (f == nullptr) return kWriteCannotCreate;

  int32_t code = 0;
  if (std::fwrite(text.data(), 1, kHeaderBytes, f) != kHeaderBytes) {
    code = kWriteHeaderFailed;
  } else {
    const size_t rest = text.size() - kHeaderBytes;
    if (std::fwrite(text.data() + kHeaderBytes, 1, rest, f) != rest || std::ferror(f))
      code = kWriteTextFailed;
  }
  // A failed close counts only when nothing failed earlier, so the first error is the one
  // reported.
  if (!file.close() && code == 0) code = kWriteCloseFailed;
  if (code == 0 && extra != nullptr) code = append_extra(file, extra_length, extra);
  // commit runs only when every earlier step returned 0.
  if (code == 0 && !file.commit()) code = kWriteCannotCreate;
  return code;
}

}  // namespace gradex
