// The core and reader calls the capture loop makes, behind one small interface
// so that the loop can be run against a scripted core.  The live one forwards
// to the gradex_ and reader_ functions.
//
// Locking: the reader may call the data callback (and so gradex_inch, with the
// core's own callbacks) on a thread of its own.  Every core call of the loop is
// made while holding gate().mutex(); getscan() is called without it, because on
// the caller's thread the reader delivers the sweep from inside reader_getscan.
// The gate is where the loop waits for the reader's sweeps.
#pragma once

#include <cstdint>
#include <mutex>

#include "gradex.h"
#include "sweep_gate.h"

namespace snapcap {

class CaptureCore {
 public:
  virtual ~CaptureCore() = default;
  virtual SweepGate& gate() = 0;
  virtual int32_t getscan() = 0;
  virtual PSP data() = 0;
  virtual int32_t thaw() = 0;
  virtual int32_t clear() = 0;
  virtual int32_t scanupto(int32_t n) = 0;
  virtual PSP newpolyscan(int32_t slots) = 0;
  virtual void freepolyscan(PSP psp) = 0;
  virtual uint16_t copyscaninfo(SCANINFO_T* dest, SCANINFO_T* src) = 0;
  virtual int32_t average(PSP psp) = 0;
  virtual int32_t savepsp(PSP psp, const char* path) = 0;
};

// The one lock between the data callback and the capture loop.
std::mutex& core_mutex();

class LiveCore final : public CaptureCore {
 public:
  SweepGate& gate() override;
  int32_t getscan() override;
  PSP data() override;
  int32_t thaw() override;
  int32_t clear() override;
  int32_t scanupto(int32_t n) override;
  PSP newpolyscan(int32_t slots) override;
  void freepolyscan(PSP psp) override;
  uint16_t copyscaninfo(SCANINFO_T* dest, SCANINFO_T* src) override;
  int32_t average(PSP psp) override;
  int32_t savepsp(PSP psp, const char* path) override;
};

}  // namespace snapcap
