#include "vfinterface.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/ini.h"
#include "platform/paths.h"
#include "reader_unit.h"
#include "special_folders.h"

namespace snapcap {

bool Verbose = false;
int32_t FoundReaderId = -1;
TNEWREADERINFO ReaderInfoCopy{};
bool WaiveRaw = false;
uint32_t ScansStored = 0;

namespace {

std::string format(const char* fmt, int32_t value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}

// Copies at most 255 characters and the closing NUL into a 256-byte version text.
void copy_version(char* dest, const char* src) {
  std::strncpy(dest, src, VERSIONLENGTH - 1);
  dest[VERSIONLENGTH - 1] = '\0';
}

// The capture verification takes the core's aperture, time and version text.
void take_run_details(POLYSCAN_T& dest, const POLYSCAN_T& src) {
  dest.AVGE[0].APERTURE = src.AVGE[0].APERTURE;
  dest.WHEN = src.WHEN;
  copy_version(dest.VERSION, src.VERSION);
}

// The state of one capture and its three steps.
class Capture {
 public:
  Capture(CaptureCore& core, TVerifier& verifier) : core_(core), verifier_(verifier) {}

  bool run(const std::string& path) {
    SweepGate& gate = core_.gate();
    {
      std::lock_guard<std::mutex> lock(gate.mutex());
      gate.open();
      core_.clear();
      core_.scanupto(1);
      capture_ = new_verification();
      seen_ = ScansStored;
    }
    bool ok = true;
    for (bool finished = false; !finished;) {
      const int32_t answer = poll();
      if (answer != 0) {
        verifier_.Status = format("Scan failure (%d)", answer);
        ok = false;
        break;
      }
      std::unique_lock<std::mutex> lock(gate.mutex());
      finished = step(path);
      if (!finished) gate.handled();
      const uint64_t lost = gate.lost();
      lock.unlock();
      report_lost(lost);
    }
    std::unique_lock<std::mutex> lock(gate.mutex());
    const uint64_t lost = gate.lost();
    gate.close();
    core_.freepolyscan(capture_);
    lock.unlock();
    report_lost(lost);
    return ok && saved_;
  }

 private:
  // Sweeps the gate dropped because the capture fell behind the reader are
  // not in the verification; in verbose mode the error output says so.
  void report_lost(uint64_t lost) {
    if (lost == reported_lost_) return;
    reported_lost_ = lost;
    if (Verbose)
      std::fprintf(
          stderr,
          "Sweep lost: the reader delivered more than the capture could hold (%llu so far)\n",
          static_cast<unsigned long long>(lost));
  }

  // Asks the reader again and again until a sweep has ended or it fails.  While
  // it has none, waits for the data callback's next signal, which ends the
  // wait at once.  The wait's limit only serves readers that need asking
  // before they go on (one that delivers from inside reader_getscan signals
  // nothing): it starts at 50 us and doubles while nothing comes, up to 0.1 s,
  // so the loop asks about ten times a second while the reader is idle.
  int32_t poll() {
    SweepGate& gate = core_.gate();
    std::chrono::microseconds patience = kFirstPatience;
    for (;;) {
      std::unique_lock<std::mutex> lock(gate.mutex());
      const uint64_t seen = gate.signals();
      lock.unlock();
      const int32_t answer = core_.getscan();
      if (answer != READER_EBUSY) return answer;
      lock.lock();
      if (gate.wait(lock, seen, patience))
        patience = kFirstPatience;
      else
        patience = std::min(2 * patience, kLongestPatience);
    }
  }

  static constexpr std::chrono::microseconds kFirstPatience{50};
  static constexpr std::chrono::microseconds kLongestPatience{100000};

  PSP new_verification() {
    PSP psp = core_.newpolyscan(CaptureSlots);
    *psp->READER = ReaderInfoCopy;
    return psp;
  }

  // One finished sweep, under the core lock.  Input is re-enabled only after
  // the newest scan has been copied, so a reader delivering on its own thread
  // cannot overwrite it meanwhile.  True when the capture has finished.
  bool step(const std::string& path) {
    PSP psp = core_.data();
    // Only a scan stored since the last sweep is looked at; a sweep that stored
    // nothing counts as not decoded.
    const bool fresh = ScansStored != seen_;
    seen_ = ScansStored;
    SCANINFO_T* newest =
        fresh && psp != nullptr && psp->NUMSCANS > 0 ? &psp->SIP[psp->NUMSCANS - 1] : nullptr;
    const bool decoded =
        newest != nullptr && newest->BCP->SYMB != NOSYMB && newest->BCP->LLVERR != EDECFAIL;
    bool finished = false;
    if (decoded) {
      current_ = *newest->COP->RAW;
      current_symb_ = *newest->COP->SYMP;
      const bool agrees = (TVerifier::SameRaw(current_, previous_) || WaiveRaw) &&
                          current_symb_ == previous_symb_ && previous_.COUNT != 0;
      if (agrees) {
        mism_ = 0;
        held_ = 0;
        if (!Accumulate(*psp, newest)) finished = Finish(count_ - 2 * Margin, path);
      } else {
        finished = disagreement(psp, newest, path);
      }
    } else {
      current_ = RAWARRAY{};
      finished = disagreement(psp, newest, path);
    }
    previous_ = current_;
    previous_symb_ = current_symb_;
    core_.thaw();
    return finished;
  }

  // A sweep that did not agree with the reference; `newest` is null when the
  // sweep stored no scan.  True when the capture has finished.
  bool disagreement(PSP psp, SCANINFO_T* newest, const std::string& path) {
    if (count_ <= 1) {
      Restart();
      return false;
    }
    ++mism_;
    if (mism_ > MaxMism) {
      // held_ is MaxMism unless sweeps without a scan were among the tolerated ones.
      if (count_ - held_ >= 2 * Margin + MinExtra) return Finish(count_ - 2 * Margin - held_, path);
      Restart();
      return false;
    }
    // Tolerated: the reference stays, and the scan (if any) joins the run.
    current_ = previous_;
    current_symb_ = previous_symb_;
    if (newest == nullptr) return false;
    ++held_;
    if (!Accumulate(*psp, newest)) return Finish(count_ - 2 * Margin - held_, path);
    return false;
  }

  // Puts the core's newest scan into the run; false when the run is full.
  bool Accumulate(POLYSCAN_T& core, SCANINFO_T* newest) {
    if (count_ == RunLimit) {
      core_.scanupto(1);
      core_.scanupto(2);
      return false;
    }
    ++count_;
    if (count_ == 1) {
      core_.clear();  // within the leading margin: the core drops it
    } else if (count_ == 2) {
      core_.copyscaninfo(&capture_->SIP[0], newest);
      take_run_details(*capture_, core);
      core_.scanupto(2);  // the next scan is averaged against this one
    } else {
      core_.copyscaninfo(&capture_->SIP[count_ - 2], newest);
      core_.scanupto(1);  // the core keeps only the run's first kept scan
      core_.scanupto(2);
    }
    return true;
  }

  void Restart() {
    count_ = 0;
    mism_ = 0;
    held_ = 0;
    core_.scanupto(1);
  }

  // Ends the capture with the run's first n scans, trimmed to the scans that
  // agree with its first or its last one, and saves it.  Always true.
  bool Finish(int n, const std::string& path) {
    n = std::clamp(n, 1, std::max(1, count_ - 1));
    capture_->NUMSCANS = capture_->SCANUPTO = static_cast<uint16_t>(n);
    PSP result = trimmed(n);
    if (result == nullptr) result = capture_;
    core_.average(result);
    const int32_t code = core_.savepsp(result, path.c_str());
    core_.clear();
    if (result != capture_) core_.freepolyscan(result);
    saved_ = code == 0;
    if (!saved_) verifier_.Status = format("Could not save the scan file (%d)!", code);
    return true;
  }

  // When the run's first and last scans differ: a new verification with the
  // scans up to the last one agreeing with the first (less the margin) and
  // from the first one agreeing with the last (plus the margin), each scan at
  // most once and at most 51.  Null when the first and last agree, or when the
  // trim would leave nothing.
  PSP trimmed(int n) {
    const RAWARRAY& F = *capture_->SIP[0].COP->RAW;
    const RAWARRAY& L = *capture_->SIP[n - 1].COP->RAW;
    if (TVerifier::SameRaw(F, L)) return nullptr;
    int first = 0, last = n - 1;
    for (int i = 0; i < n; ++i)
      if (TVerifier::SameRaw(*capture_->SIP[i].COP->RAW, F)) first = i;
    for (int j = 0; j < n; ++j) {
      if (TVerifier::SameRaw(*capture_->SIP[j].COP->RAW, L)) {
        last = j;
        break;
      }
    }
    const int head_end = first - Margin;
    const int tail_start = std::max(last + Margin, head_end + 1);
    if (head_end < 0 && tail_start > n - 1) return nullptr;
    PSP result = new_verification();
    take_run_details(*result, *capture_);
    int copied = 0;
    auto copy = [&](int from, int to) {
      for (int i = from; i <= to && copied < CaptureSlots; ++i)
        core_.copyscaninfo(&result->SIP[copied++], &capture_->SIP[i]);
    };
    copy(0, head_end);
    copy(tail_start, n - 1);
    result->NUMSCANS = result->SCANUPTO = static_cast<uint16_t>(copied);
    return result;
  }

  CaptureCore& core_;
  TVerifier& verifier_;
  PSP capture_ = nullptr;
  int count_ = 0;  // scans counted in the current run
  int mism_ = 0;   // consecutive sweeps that did not agree
  int held_ = 0;   // of those, the scans accumulated into the run
  RAWARRAY current_{}, previous_{};
  SYMB_E current_symb_ = MAXSYMB, previous_symb_ = MAXSYMB;  // none yet
  uint32_t seen_ = 0;
  bool saved_ = false;
  uint64_t reported_lost_ = 0;  // lost sweeps already reported
};

bool file_exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

int32_t ReaderEnumCallback(int32_t ID, const char*, const TNEWREADERINFO* INFO) {
  if (FoundReaderId == -1 && INFO != nullptr && (ID & 0xFF00) == 0x300) FoundReaderId = ID;
  return 0;
}

int32_t ReaderStatusCallback(const char* STATUS) {
  if (Verbose && STATUS != nullptr) std::fprintf(stderr, "%s\n", STATUS);
  return 0;
}

int32_t ReaderDataCallback(const uint8_t* BUF, int32_t SIZE) {
  SweepGate& gate = sweep_gate();
  if (SIZE < 0) {
    reader_stop();
    std::lock_guard<std::mutex> lock(gate.mutex());
    gate.stream_ended();
    return 0;
  }
  std::lock_guard<std::mutex> lock(gate.mutex());
  return gate.take(BUF, SIZE);
}

TREADERINFOPTR DecodeCallback(BARCODE_T*) { return &ReaderInfoCopy; }

int32_t AnalyseCallback(char* version) {
  copy_version(version, "snapcap");
  return 0;
}

int32_t AverageCallback(int32_t mismatch) {
  WaiveRaw = (mismatch & 2) == 0;
  ++ScansStored;
  return 0;
}

int32_t MisScanCallback(BARCODE_T*) { return 1; }

TVerifier::TVerifier(bool verbose) { Verbose = verbose; }

namespace {

// Where the tool's settings are, from verifier.ini and the program's folder.
struct SettingsPaths {
  std::string calib_file;   // the reader's calibration file
  std::string core_config;  // the core configuration file
  std::string reader_ini;   // passed to the reader library
};

// The paths, or nothing when there is no configuration folder.
std::optional<SettingsPaths> settings_paths() {
  const std::string app_data = GetSpecialFolderPath();
  if (app_data.empty()) return std::nullopt;
  const std::string base = platform::join_path(app_data, "Zantor/Verifier/");
  const platform::IniFile verifier =
      platform::IniFile::load(base + "verifier.ini").value_or(platform::IniFile{});
  const std::string program_folder = platform::program_dir();
  const std::string online = platform::join_path(program_folder, "online_gradex.ini");
  SettingsPaths p;
  p.calib_file = verifier.text("Application", "CalibFile");
  p.core_config = !program_folder.empty() && file_exists(online)
                      ? online
                      : verifier.text("Application", "DecodeConfig");
  p.reader_ini = base + "reader.ini";
  return p;
}

bool calibrated(const TNEWREADERINFO& r) { return r.ADMIN < r.CALMIN && r.CALMAX < r.ADMAX; }

}  // namespace

bool TVerifier::Initialise() {
  FoundReaderId = -1;
  const std::optional<SettingsPaths> paths = settings_paths();
  // Without a configuration folder there is nowhere to find the calibration.
  if (!paths || paths->calib_file.empty()) return fail("Could not retrieve calibration file!");
  if (reader_enumerate(0, ReaderEnumCallback, paths->reader_ini.c_str(), 0) < 1 ||
      FoundReaderId == -1)
    return fail("Reader not found!");
  if (reader_activate(ReaderStatusCallback, paths->calib_file.c_str(), paths->reader_ini.c_str(),
                      FoundReaderId, 1) != 0)
    return fail("Could not activate reader!");
  ReaderInfoCopy = GETINFO();
  {
    std::lock_guard<std::mutex> lock(core_mutex());
    if (gradex_init(paths->core_config.c_str(), DecodeCallback, AnalyseCallback, AverageCallback,
                    MisScanCallback) != 0) {
      reader_stop();
      return fail("Could not initialise core code!");
    }
    gradex_scanupto(1);
  }
  if (!calibrated(ReaderInfoCopy)) {
    reader_stop();
    return fail("Reader has not been calibrated!");
  }
  reader_start(ReaderDataCallback);
  char text[48];
  std::snprintf(text, sizeof text, "Reader %.4X activated", static_cast<unsigned>(SERIALNUMBER()));
  Status = text;
  return true;
}

void TVerifier::Stop() {
  {
    std::lock_guard<std::mutex> lock(core_mutex());
    sweep_gate().close();
  }
  reader_stop();
}

bool TVerifier::fail(const char* status) {
  Status = status;
  return false;
}

bool TVerifier::Scan(const std::string& path) {
  LiveCore core;
  return Scan(path, core);
}

bool TVerifier::Scan(const std::string& path, CaptureCore& core) {
  Capture capture(core, *this);
  return capture.run(path);
}

bool TVerifier::SameRaw(const RAWARRAY& a, const RAWARRAY& b) {
  const auto count = static_cast<int32_t>(a.COUNT);
  if (count == 0) return false;
  if (count < 0) return true;
  const int n = std::min<int32_t>(count, MaxCompared);
  return a.COUNT == b.COUNT && std::equal(a.CW, a.CW + n, b.CW);
}

}  // namespace snapcap
