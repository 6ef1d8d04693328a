// The sweeps the stand-in reader delivers: recorded ones read from a file, or
// sweeps synthesised from a symbol description.
//
// Recorded file format: a sequence of records, each a 32-bit little-endian
// sample count (1 .. 65536) followed by that many 8-bit samples; nothing after
// the last record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "settings.h"

namespace reader {

class SweepSource {
 public:
  virtual ~SweepSource() = default;
  // Sweeps in the stream.
  virtual size_t count() const = 0;
  // The samples of sweep `index` (0-based, below count()).
  virtual std::vector<uint8_t> sweep(size_t index) const = 0;
};

// The source the plan asks for, or null with `error` set.  Sweeps marked by the
// faults' undecodable_every have their middle third wiped out to light.
std::unique_ptr<SweepSource> open_sweeps(const SweepPlan& plan, const Faults& faults,
                                         std::string& error);

}  // namespace reader
