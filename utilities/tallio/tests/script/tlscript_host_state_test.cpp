// Script runs leave the host process as they found it: the floating-point
// control state (MXCSR, x87), the SIGFPE handler, and thus the grades the
// core measures.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gradex.h"
#include "synth/synth.h"
#include "tlscript.h"

namespace tallio {
namespace {

// Reads the SSE control and status register through memory with `stmxcsr`; `set_mxcsr` loads it
// back with `ldmxcsr`.
uint32_t mxcsr() {
  uint32_t m;
  asm volatile("stmxcsr %0" : "=m"(m));
  return m;
}
void set_mxcsr(uint32_t m) { asm volatile("ldmxcsr %0" : : "m"(m)); }
// Reads the x87 control word with the non-waiting `fnstcw`, so no pending x87 exception is raised
// by the read itself.
uint16_t x87cw() {
  uint16_t c;
  asm volatile("fnstcw %0" : "=m"(c));
  return c;
}

// Empty handler whose address marks the host's own SIGFPE disposition; any handler a run left
// installed would compare unequal.
void host_fpe_handler(int) {}

// Queries the current SIGFPE action without changing it, because the new action passed is null.
void (*current_fpe_handler())(int) {
  struct sigaction sa {};
  sigaction(SIGFPE, nullptr, &sa);
  return sa.sa_handler;
}

// Scripts that touch everything the engine does with numbers and traps.
void run_scripts() {
  // The statement bound ends the endless loop of the last script, so the whole batch finishes.
  TScriptLimits limits;
  limits.MAX_STATEMENTS = 200'000;
  SETSCRIPTLIMITS(limits);
  TTagResultArray table;
  // The first script parses this value with `StrToFloat` and feeds it to `Sqrt` and `Sin`.
  ADDTAGRESULT(table, "Grade", "3.5");
  INITSCRIPT(&table);
  const char* scripts[] = {
      "var x: Extended; begin x := StrToFloat(TLGetTagResult('Grade')); "
      "TLWrite(FloatToStr(Sqrt(x) / 3 + Sin(x) * Pi)); end.",
      "var x, y: Double; begin y := 0; x := 1 / y; x := x - x; TLWrite(FloatToStr(x)); end.",
      "var a, b: Integer; begin a := 7; b := 0; TLWrite(IntToStr(a div b)); end.",
      "var a, b: Integer; begin a := 7; b := 0; TLWrite(IntToStr(a mod b)); end.",
      "begin TLWrite(IntToStr(1 div 0)); end.",
      "var x: Double; begin x := 1e300; x := x * x * x; TLWrite(FloatToStr(x)); end.",
      "begin while True do ; end.",
  };
  ::testing::internal::CaptureStderr();
  // Several of these scripts end in errors (integer division by zero, overflow to infinity, the
  // endless loop), so their messages are captured and discarded.
  for (const char* s : scripts) EXECSCRIPT(s, "\n");
  ::testing::internal::GetCapturedStderr();
  // Detaches the local table before it is destroyed and restores default limits, so later tests
  // start from the host's defaults.
  INITSCRIPT(nullptr);
  SETSCRIPTLIMITS(TScriptLimits{});
}

TEST(ScriptHostState, FloatingPointControlAndSignalHandlerAreTheHosts) {
  // The default, and a host that rounds toward zero and flushes denormals.
  const uint32_t saved_mxcsr = mxcsr();
  struct sigaction old_fpe {};
  struct sigaction host {};
  host.sa_handler = host_fpe_handler;
  // The previous action is kept in `old_fpe` and reinstated at the end, so the process is left as
  // the test found it.
  sigaction(SIGFPE, &host, &old_fpe);
  // The second mode clears and then sets the rounding-control field to round toward zero, and adds
  // the flush-to-zero and denormals-are-zero bits.
  for (const uint32_t m : {saved_mxcsr, (saved_mxcsr & ~0x6000u) | 0x6000u | 0x8040u}) {
    set_mxcsr(m);
    // The x87 word is read after the MXCSR is set, so each pass compares against its own starting
    // state.
    const uint16_t cw = x87cw();
    run_scripts();
    EXPECT_EQ(mxcsr(), m);
    EXPECT_EQ(x87cw(), cw);
    EXPECT_EQ(current_fpe_handler(), &host_fpe_handler);
  }
  set_mxcsr(saved_mxcsr);
  sigaction(SIGFPE, &old_fpe, nullptr);
}

// ---- the core's grades before and after scripts ran ----

TNEWREADERINFO reader_info;

// Core callbacks that accept every decode and analysis, and hand back the shared `reader_info`.
TREADERINFOPTR accept_decode(BARCODE_T*) { return &reader_info; }
int32_t accept_analyse(char*) { return 0; }
int32_t accept_average(int32_t) { return 0; }
int32_t discard_misscan(BARCODE_T*) { return 0; }

struct Measured {
  ANSIPARM_T grades;
  ANSIINFO_T ansi;
  TRADINFO_T trad;
};

// One noisy, blurred EAN-13 verification through the public API.
Measured verify() {
  // Reset on every call, so the runs before and after the scripts start from identical reader
  // settings.
  reader_info = TNEWREADERINFO{};
  reader_info.SIZEOFSAMPLE = 33000;
  reader_info.RESOLUTION = 1;
  reader_info.WAVELENGTH = 660;
  reader_info.CALMAX = 65280;
  reader_info.ADMAX = 65280;
  EXPECT_EQ(gradex_init(GRADEX_INI, accept_decode, accept_analyse, accept_average,
                        discard_misscan),
            0);
  gradex_clear();
  synth::SweepOptions o;
  o.samples_per_module = 7.3;
  o.light = 0.8 * 65280;
  o.dark = 0.12 * 65280;
  o.aperture = 0.6;
  o.noise = 900;
  o.print.quiet_before = 15;
  o.print.quiet_after = 15;
  o.print.gain = 0.07;
  const synth::Symbol symbol = synth::encode(synth::Symbology::kEan13, "590123412345");
  EXPECT_TRUE(symbol.ok()) << symbol.error;
  const std::vector<uint16_t> samples = synth::sweep(synth::runs(symbol), o).u16();
  gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
  gradex_inwd(nullptr, 0, 0, 1);
  gradex_thaw();
  const PSP psp = gradex_data();
  EXPECT_EQ(psp->NUMSCANS, 1);
  Measured m{};
  // Copies the averaged results of the first scan out of the core's buffer, since the next
  // `verify` overwrites it.
  std::memcpy(&m.grades, psp->AVGE[0].APP, sizeof m.grades);
  std::memcpy(&m.ansi, psp->AVGE[0].AIP, sizeof m.ansi);
  std::memcpy(&m.trad, psp->AVGE[0].TIP, sizeof m.trad);
  return m;
}

TEST(ScriptHostState, GradesAreUnchangedByScripts) {
  const Measured before = verify();
  // A positive decode grade shows the symbol was actually read, so the later byte comparison
  // checks real grades.
  ASSERT_GT(before.grades.DECODE, 0.0f);
  run_scripts();
  const Measured after = verify();
  // Byte-wise comparison: even a last-bit difference in any float grade from a changed rounding
  // mode fails it.
  EXPECT_EQ(std::memcmp(&before.grades, &after.grades, sizeof before.grades), 0);
  EXPECT_EQ(std::memcmp(&before.ansi, &after.ansi, sizeof before.ansi), 0);
  EXPECT_EQ(std::memcmp(&before.trad, &after.trad, sizeof before.trad), 0);
}

}  // namespace
}  // namespace tallio
