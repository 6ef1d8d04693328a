// The shim's C interface below the script host: stopping a run from a host
// routine, and what a host without the four routines sees.
#include <gtest/gtest.h>

#include <string>

#include "tlpascalscript.h"
#include "tlscript.h"

namespace {

// Output callback for `tlps_run`: appends each chunk to the `std::string` that `ctx` points to,
// which here collects the run's error text.
void append(void* ctx, const char* data, size_t len) { static_cast<std::string*>(ctx)->append(data, len); }

// Uses callback passed to `tlps_compile`: forwards each unit name to `tallio::COMPILERONUSES` and
// answers 1 when it accepts the unit, which is how the script sees `TLWrite`.
int declare_host_routines(void*, void* compiler, const char* name, size_t len) {
  return tallio::COMPILERONUSES(compiler, std::string_view(name, len)) ? 1 : 0;
}
// Refuses every unit, even the system unit, so the second test sees nothing compile.
int no_units(void*, void*, const char*, size_t) { return 0; }

struct Compiled {
  std::string code;
  std::string messages;
};

// Message and code chunks go to separate strings; on a failed compile `code` stays empty, which
// the first test asserts and reports with the messages.
Compiled compile(const std::string& source, tlps_uses uses) {
  Compiled c;
  tlps_compile(
      source.data(), source.size(), uses,
      [](void* ctx, const char* d, size_t n) { static_cast<Compiled*>(ctx)->messages.append(d, n); },
      [](void* ctx, const char* d, size_t n) { static_cast<Compiled*>(ctx)->code.append(d, n); }, &c);
  return c;
}

// Host write routine that records the text and then asks the engine to stop. The loop is endless,
// so only `tlps_stop` can end it after the first write.
int stop_on_write(void* ctx, const char* data, size_t len, int) {
  static_cast<std::string*>(ctx)->append(data, len);
  tlps_stop();
  return 0;
}
// Tag lookup that never finds a tag; `drop_tag` likewise refuses every added tag.
int no_tag(void*, const char*, size_t, const char**, size_t*) { return 0; }
int drop_tag(void*, const char*, size_t, const char*, size_t) { return 0; }

TEST(PascalScriptShim, HostRoutineCanStopTheRun) {
  const Compiled c = compile("begin while True do TLWrite('x'); end.", declare_host_routines);
  const std::string& code = c.code;
  ASSERT_FALSE(code.empty()) << c.messages;
  std::string written, error;
  const tlps_host host{&written, stop_on_write, no_tag, drop_tag, "unused"};
  const tlps_limits limits{1'000'000, 2'000, 0, 0, 0};
  uint32_t position = 0;
  EXPECT_EQ(tlps_run(code.data(), code.size(), &host, &limits, nullptr, append, &error, &position),
            TLPS_RUN_FAILED);
  // "script stopped" rather than a limit error, and exactly one "x", show the run ended right
  // after the first host call.
  EXPECT_EQ(error, "script stopped");
  EXPECT_EQ(written, "x");
}

TEST(PascalScriptShim, WithoutTheSystemUnitNothingCompiles) {
  const Compiled c = compile("begin end.", no_units);
  EXPECT_EQ(c.code, "");
  EXPECT_NE(c.messages.find("Unknown identifier 'SYSTEM'"), std::string::npos) << c.messages;
}

}  // namespace
