// The stand-in reader's settings file (reader.ini):
//
//   [Readers]
//   ; id, port name, and 1 when the reader gives a description (default 1)
//   reader1=0x0312, /dev/ttyUSB0, 1
//   [Description]            ; the description every described reader gives
//   serial=0x2A51  wavelength=660  sizeofsample=33000  resolution=1
//   calmin=0x0100  calmax=0xFE00  admin=0  admax=0xFF00   ; 65280 scale (byte x 256)
//   lastcal=0                ; until activation, which takes the calibration
//                            ; file's modification time as the last calibration
//   [Sweeps]
//   source=synth             ; or "recorded" with file=PATH
//   symbology=ean13  data=590123412345  module_samples=10  light=0.85  dark=0.05
//   blur=0.2  noise=0  quiet=15  alternate=1  seed=1  count=60  chunk=256  thread=0
//   ; thread=2 only: the pause before the first sweep and between two sweeps
//   start_ms=0  gap_min_us=100  gap_max_us=1000
//   [Faults]
//   busy=0  fail_after=-1  fail_code=-7  undecodable_every=0
//
// Unknown keys are ignored; a malformed value makes the whole file unusable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gradex.h"

namespace reader {

struct ReaderEntry {
  int32_t id = 0;
  std::string port;
  bool described = true;
};

struct SweepPlan {
  enum class Source { kSynth, kRecorded } source = Source::kSynth;
  std::string file;  // recorded sweeps
  // Synthesised sweeps.
  std::string symbology = "ean13";
  std::string data = "590123412345";
  int row = 0;                // symbol row swept (stacked symbols)
  double ratio = 0;           // wide/narrow ratio of two-width symbologies; 0 as zint draws
  double module_samples = 10;
  double light = 0.85;        // reflectances, fractions of the converter's full scale
  double dark = 0.05;
  double blur = 0.2;          // aperture blur in modules
  double noise = 0;           // standard deviation in converter steps (0..255)
  double quiet = 15;          // quiet zones in modules, each side
  bool alternate = true;      // odd sweeps run in reverse
  uint32_t seed = 1;
  long count = -1;            // sweeps in the stream; -1: 60, or the recorded number
  int chunk = 256;            // bytes per data chunk
  // thread=0: each reader_getscan delivers a sweep on the caller's thread;
  // thread=1: a worker thread delivers one sweep per request of reader_getscan;
  // thread=2: a worker thread delivers every sweep on its own, back to back,
  // from the first reader_getscan on.
  enum class Delivery { kCaller, kOnRequest, kFreeRunning } delivery = Delivery::kCaller;
  long start_ms = 0;       // free-running: pause before the first sweep
  long gap_min_us = 100;   // free-running: pause after each sweep, drawn evenly
  long gap_max_us = 1000;  // from gap_min_us..gap_max_us
};

struct Faults {
  int busy = 0;               // "not yet" answers before each sweep
  long fail_after = -1;       // after this many sweeps reader_getscan fails; -1 never
  int32_t fail_code = -7;
  int undecodable_every = 0;  // every n-th sweep has its middle wiped out; 0 never
};

struct Settings {
  std::vector<ReaderEntry> readers;
  TNEWREADERINFO description{};
  SweepPlan sweeps;
  Faults faults;
};

// The settings, or nothing with `error` telling which line is wrong.
std::optional<Settings> read_settings(const std::string& path, std::string& error);

}  // namespace reader
