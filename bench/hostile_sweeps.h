// Hostile sweeps registered as benchmarks: each of the sweeps of
// support/hostile_samples.h, shared by the benchmarks that measure what such
// sweeps cost.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "support/hostile_samples.h"

namespace hostile {

// Registers run(state, samples) once per sweep as <prefix>/<sweep name>.
template <typename Run>
bool register_each(const std::string& prefix, Run run) {
  for (const Sweep& sweep : kSweeps)
    benchmark::RegisterBenchmark((prefix + "/" + sweep.name).c_str(),
                                 [run, make = sweep.make](benchmark::State& state) {
                                   run(state, make());
                                 });
  return true;
}

}  // namespace hostile
