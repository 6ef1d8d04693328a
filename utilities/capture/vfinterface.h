// The verifier interface: TVerifier finds and activates the reader, starts
// the core on its data, collects a run of agreeing scans into one
// verification and saves it; the seven callbacks of the reader and the core.
#pragma once

#include <cstdint>
#include <string>

#include "capture_core.h"
#include "gradex.h"
#include "reader.h"

namespace snapcap {

// Unit-wide state.
extern bool Verbose;                  // reader status texts go to the error output
extern int32_t FoundReaderId;         // -1 while no reader is chosen
extern TNEWREADERINFO ReaderInfoCopy;  // handed to the core, copied into each verification
extern bool WaiveRaw;                 // set by AverageCallback: codewords need not agree
extern uint32_t ScansStored;          // scans the core has stored, counted by AverageCallback

// Reader callbacks.
int32_t ReaderEnumCallback(int32_t ID, const char* PORTNAME, const TNEWREADERINFO* INFO);
int32_t ReaderStatusCallback(const char* STATUS);
int32_t ReaderDataCallback(const uint8_t* BUF, int32_t SIZE);
// Core callbacks.
TREADERINFOPTR DecodeCallback(BARCODE_T* barcode);
int32_t AnalyseCallback(char* version);
int32_t AverageCallback(int32_t mismatch);
int32_t MisScanCallback(BARCODE_T* barcode);

// The capture constants.
inline constexpr int Margin = 1;     // scans dropped at each end of a run
inline constexpr int MaxMism = 5;    // disagreeing scans tolerated in a row
inline constexpr int MinExtra = 10;  // scans beyond 2 x Margin + MaxMism to finish on a disagreement
inline constexpr int RunLimit = 50;  // highest count of a run
inline constexpr int CaptureSlots = 51;
inline constexpr int MaxCompared = CODESIZE - 1;  // codewords a RAWARRAY holds

class TVerifier {
 public:
  explicit TVerifier(bool verbose);
  static TVerifier Create(bool verbose) { return TVerifier(verbose); }

  // Finds, activates and starts the reader and initialises the core; false
  // with Status set when a step fails.
  bool Initialise();
  // Captures one verification from the reader and saves it at `path`; false
  // with Status set when the reader fails or the file cannot be saved.
  bool Scan(const std::string& path);
  bool Scan(const std::string& path, CaptureCore& core);
  // Lets no more of the reader's data into the core and stops the reader, so
  // that no reader thread is inside the core when the process ends.
  void Stop();
  // Whether codewords `a` agree with `b`: false when a has none, true when its
  // count is negative, else count and codewords equal (at most 99 compared).
  static bool SameRaw(const RAWARRAY& a, const RAWARRAY& b);

  std::string Status;  // the last status or error text

 private:
  bool fail(const char* status);  // sets Status, answers false
};

}  // namespace snapcap
