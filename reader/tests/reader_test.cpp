// The stand-in reader library through its C interface: readers from the
// settings file, activation, and the stream of sweeps on the caller's thread
// and from the worker thread.
#include <gtest/gtest.h>
#include <synth/synth.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "reader.h"

// Defined in the C test file; it yields 1 only when every check there holds.
extern "C" int reader_c_header_ok(void);

namespace {

TEST(ReaderHeader, CompilesAsC) { EXPECT_EQ(reader_c_header_ok(), 1); }

// Sweeps collected by on_data. The list starts with one empty entry for the first sweep's chunks,
// and each size-0 call opens the next, so after n sweeps it holds n + 1 entries, the last one
// empty.
struct Received {
  std::vector<std::vector<uint8_t>> sweeps{{}};
  // Calls with a negative size, which on_data treats as the end of the stream.
  int ends = 0;          // negative sizes
  int chunks = 0;
  bool stop_in_callback = false;
  std::thread::id thread;
};
// Global because the C callbacks carry no user pointer; SetUp resets it before each test.
Received got;

// Positive sizes are chunks appended to the current sweep, zero ends the sweep, and a negative
// size ends the stream and stops the reader. It also records which thread delivered the call.
int32_t on_data(const uint8_t* buf, int32_t size) {
  got.thread = std::this_thread::get_id();
  if (size < 0) {
    ++got.ends;
    reader_stop();
  } else if (size == 0) {
    got.sweeps.emplace_back();
  } else {
    ++got.chunks;
    got.sweeps.back().insert(got.sweeps.back().end(), buf, buf + size);
    // Stops right after the first chunk, so exactly one chunk arrives.
    if (got.stop_in_callback) reader_stop();
  }
  return 0;
}

std::vector<std::string> statuses;
// Collects every status text; the calibration test checks the last one.
int32_t on_status(const char* s) {
  statuses.emplace_back(s);
  return 0;
}

struct Listed {
  int32_t id;
  std::string port;
  bool described;
  uint16_t serial;
};
std::vector<Listed> listed;
int32_t on_reader(int32_t id, const char* port, const TNEWREADERINFO* info) {
  // info is null for a reader without a description, and the serial is then recorded as 0.
  listed.push_back({id, port, info != nullptr, info ? info->SERIALNUMBER : uint16_t{0}});
  return 0;
}

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder per process and test, so no two tests share files.
    dir_ = ::testing::TempDir() + "reader_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Starts from an empty folder even if an earlier run left files behind.
    std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str());
    // activate() names this file as the calibration; the last-calibration test changes its times.
    std::ofstream(dir_ + "/cal.dat") << "calibration\n";
    // The callbacks' globals carry state over between tests, so they are cleared here.
    got = Received{};
    statuses.clear();
    listed.clear();
  }
  // Stops any stream or worker so that it cannot call into the next test.
  void TearDown() override { reader_stop(); }

  std::string write_ini(const std::string& sweeps, const std::string& faults = "") {
    const std::string path = dir_ + "/reader.ini";
    // Two readers, 0x0312 and 0x0313; the tests expect only 0x0313 to be described, with the
    // values of [Description].
    std::ofstream(path) << "[Readers]\nreader1=0x0312, /dev/ttyS0, 0\nreader2=0x0313, /dev/ttyS1\n"
                        << "[Description]\nserial=0x2A51\ncalmin=0x0100\ncalmax=0xFE00\n"
                        << "admax=0xFF00\nfactorycaluser=Works\n"
                        << "[Sweeps]\n" << sweeps << "\n[Faults]\n" << faults << "\n";
    return path;
  }
  int32_t activate(const std::string& ini, int32_t id = 0x0313) {
    return reader_activate(on_status, (dir_ + "/cal.dat").c_str(), ini.c_str(), id, 1);
  }
  // Polls until an answer other than "not yet"; counts the "not yet" answers.
  static int32_t poll(int& busy) {
    busy = 0;
    for (;;) {
      int32_t a = reader_getscan();
      if (a != READER_EBUSY) return a;
      ++busy;
      // Pause between polls, so the worker gets time to produce.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // The sweep the settings below describe, rendered independently.
  static std::vector<uint8_t> expected_sweep(bool reversed) {
    synth::SweepOptions o;
    o.samples_per_module = 4;
    o.light = 0.8 * 255;
    o.dark = 0.1 * 255;
    // kSymbol sets neither blur nor noise, so equality with the reader's sweeps needs these to
    // match the reader's defaults.
    o.aperture = 0.2;
    o.print.quiet_before = o.print.quiet_after = 10;
    o.reversed = reversed;
    // EAN-8 from 7 digits; zint adds the check digit.
    return synth::sweep(synth::runs(synth::encode(synth::Symbology::kEan8, "1234567")), o).u8();
  }
  static constexpr const char* kSymbol =
      "symbology=ean8\ndata=1234567\nmodule_samples=4\nlight=0.8\ndark=0.1\nquiet=10\n";

  std::string dir_;
};

TEST_F(ReaderTest, EnumeratesTheConfiguredReadersInOrder) {
  const std::string ini = write_ini("");
  EXPECT_EQ(reader_enumerate(0, on_reader, ini.c_str(), 0), 2);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, 0x0312);
  EXPECT_EQ(listed[0].port, "/dev/ttyS0");
  EXPECT_FALSE(listed[0].described);
  EXPECT_EQ(listed[1].id, 0x0313);
  EXPECT_TRUE(listed[1].described);
  EXPECT_EQ(listed[1].serial, 0x2A51);
  // A missing file and a non-numeric reader id are both settings errors; a null path is a bad
  // argument.
  EXPECT_EQ(reader_enumerate(0, on_reader, (dir_ + "/missing.ini").c_str(), 0), READER_ESETTINGS);
  std::ofstream(dir_ + "/bad.ini") << "[Readers]\nreader1=twelve, /dev/x\n";
  EXPECT_EQ(reader_enumerate(0, on_reader, (dir_ + "/bad.ini").c_str(), 0), READER_ESETTINGS);
  EXPECT_EQ(reader_enumerate(0, on_reader, nullptr, 0), READER_EBADARG);
}

TEST_F(ReaderTest, ActivationChecksReaderCalibrationAndSweeps) {
  const std::string ini = write_ini(kSymbol);
  TNEWREADERINFO info{};
  EXPECT_EQ(reader_info(&info), READER_ENOTACTIVE);
  // A missing calibration file fails with a status naming it, and leaves no reader active.
  EXPECT_EQ(reader_activate(on_status, (dir_ + "/none.cal").c_str(), ini.c_str(), 0x0313, 1),
            READER_ECALIBRATION);
  ASSERT_FALSE(statuses.empty());
  EXPECT_NE(statuses.back().find("Calibration file"), std::string::npos);
  EXPECT_EQ(reader_info(&info), READER_ENOTACTIVE);
  EXPECT_EQ(activate(ini, 0x0999), READER_ENOREADER);
  // Data that EAN-8 cannot encode and an unknown symbology fail while opening the sweeps; a
  // negative module_samples is refused earlier, as settings.
  EXPECT_EQ(activate(write_ini("symbology=ean8\ndata=12AB\n")), READER_ESOURCE);
  EXPECT_EQ(activate(write_ini("symbology=qr\n")), READER_ESOURCE);
  EXPECT_EQ(activate(write_ini("module_samples=-3\n")), READER_ESETTINGS);

  ASSERT_EQ(activate(write_ini(kSymbol)), 0);
  ASSERT_EQ(reader_info(&info), 0);
  EXPECT_EQ(info.SERIALNUMBER, 0x2A51);
  EXPECT_EQ(info.CALMIN, 0x0100);
  EXPECT_EQ(info.CALMAX, 0xFE00);
  EXPECT_EQ(info.ADMAX, 0xFF00);
  EXPECT_STREQ(info.FACTORYCALUSER, "Works");
  EXPECT_EQ(reader_info(nullptr), READER_EBADARG);
  // Activating another reader replaces the active one, and 0x0312 has no description.
  ASSERT_EQ(activate(write_ini(kSymbol), 0x0312), 0);
  EXPECT_EQ(reader_info(&info), READER_ENOREADER);  // that reader gives no description
}

// The description of an activated reader names its calibration file's date
// as its last calibration.
TEST_F(ReaderTest, LastCalibrationIsTheCalibrationFilesDate) {
  const std::string calibration = dir_ + "/cal.dat";
  const std::string ini = write_ini(kSymbol);
  // Re-activating for each timestamp shows that LASTCAL follows the file's current time rather
  // than a kept value.
  for (const int32_t when : {1700000000, 1771200000}) {
    // Sets both access and modification time to `when`.
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, calibration.c_str(), times, 0), 0);
    ASSERT_EQ(activate(ini), 0);
    TNEWREADERINFO info{};
    ASSERT_EQ(reader_info(&info), 0);
    EXPECT_EQ(info.LASTCAL, when);
  }
}

TEST_F(ReaderTest, StopBeforeStartAndGetscanBeforeStart) {
  EXPECT_EQ(reader_stop(), 0);
  ASSERT_EQ(activate(write_ini(kSymbol)), 0);
  // Activated but not started, so there is nothing to scan.
  EXPECT_EQ(reader_getscan(), READER_ENOTACTIVE);
  EXPECT_EQ(reader_start(nullptr), READER_EBADARG);
}

// The stream, on the caller's thread and from the worker.
class StreamTest : public ReaderTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The parameter picks delivery on the caller's thread (false) or from the worker (true).
  std::string threading() const { return GetParam() ? "thread=1\n" : "thread=0\n"; }
};

TEST_P(StreamTest, DeliversEverySweepInChunksThenEndsTheStream) {
  // busy=2 injects two "not yet" answers before each sweep completes.
  ASSERT_EQ(activate(write_ini(std::string(kSymbol) + "count=3\nchunk=50\n" + threading(),
                               "busy=2\n")),
            0);
  ASSERT_EQ(reader_start(on_data), 0);
  for (int i = 0; i < 3; ++i) {
    int busy = 0;
    ASSERT_EQ(poll(busy), 0) << "sweep " << i;
    // On the caller's thread the count is exact; the worker adds its own "not yet"s.
    if (GetParam()) {
      EXPECT_GE(busy, 3);
    } else {
      EXPECT_EQ(busy, 2);
    }
    // i + 2 because of the leading entry plus the empty entry opened by the sweep's end.
    ASSERT_EQ(got.sweeps.size(), static_cast<size_t>(i + 2));
    // kSymbol leaves alternate unset, yet odd indexes arrive reversed.
    EXPECT_EQ(got.sweeps[static_cast<size_t>(i)], expected_sweep(i % 2 == 1)) << "sweep " << i;
  }
  EXPECT_EQ(got.thread == std::this_thread::get_id(), !GetParam());
  int busy = 0;
  // After count sweeps the stream ends once: a second getscan still answers ended without another
  // end call.
  EXPECT_EQ(poll(busy), READER_EENDED);
  EXPECT_EQ(got.ends, 1);
  EXPECT_EQ(reader_getscan(), READER_EENDED);
  EXPECT_EQ(got.ends, 1);
  // Ceiling division by the chunk size: a 120-sample sweep gives (120 + 49) / 50 = 3 chunks.
  const size_t per_sweep = (expected_sweep(false).size() + 49) / 50;
  EXPECT_EQ(got.chunks, static_cast<int>(3 * per_sweep));
}

TEST_P(StreamTest, InjectedFailureAfterKSweeps) {
  // fail_after=1 lets one sweep through, then every later getscan returns fail_code.
  ASSERT_EQ(activate(write_ini(std::string(kSymbol) + threading(), "fail_after=1\nfail_code=-7")),
            0);
  ASSERT_EQ(reader_start(on_data), 0);
  int busy = 0;
  EXPECT_EQ(poll(busy), 0);
  EXPECT_EQ(poll(busy), -7);
  EXPECT_EQ(reader_getscan(), -7);
}

TEST_P(StreamTest, StopFromInsideTheDataCallbackEndsTheSweep) {
  ASSERT_EQ(activate(write_ini(std::string(kSymbol) + "chunk=10\n" + threading())), 0);
  got.stop_in_callback = true;
  ASSERT_EQ(reader_start(on_data), 0);
  int busy = 0;
  // Stopping inside the callback ends the sweep after its first 10-sample chunk, and later polls
  // see no active stream.
  EXPECT_EQ(poll(busy), READER_ENOTACTIVE);
  EXPECT_EQ(got.chunks, 1);
  EXPECT_EQ(reader_getscan(), READER_ENOTACTIVE);
  // A new start after such a stop works (the stopped worker is joined first).
  got = Received{};
  ASSERT_EQ(reader_start(on_data), 0);
  EXPECT_EQ(poll(busy), 0);
  EXPECT_EQ(got.sweeps[0], expected_sweep(false));
}

TEST_P(StreamTest, EveryNthSweepIsUndecodable) {
  // With alternate=0 both sweeps render alike, so sweep 1, marked because (1 + 1) % 2 == 0,
  // differs only by the wipe.
  ASSERT_EQ(activate(write_ini(std::string(kSymbol) + "count=2\nalternate=0\n" + threading(),
                               "undecodable_every=2")),
            0);
  ASSERT_EQ(reader_start(on_data), 0);
  int busy = 0;
  ASSERT_EQ(poll(busy), 0);
  ASSERT_EQ(poll(busy), 0);
  const std::vector<uint8_t>& wiped = got.sweeps[1];
  EXPECT_EQ(wiped.size(), got.sweeps[0].size());
  EXPECT_NE(wiped, got.sweeps[0]);
  const size_t n = wiped.size();
  // The whole middle third holds one value, the lightest sample.
  for (size_t i = n / 3; i < 2 * n / 3; ++i) ASSERT_EQ(wiped[i], wiped[n / 3]) << i;
}

// thread=2: after the first request the worker delivers every sweep on its
// own; reader_getscan then answers 0 once per ended sweep, without a "not yet".
TEST_F(ReaderTest, WorkerThreadFreeRunningDeliversWithoutRequests) {
  ASSERT_EQ(activate(write_ini(std::string(kSymbol) + "count=3\nchunk=50\nthread=2\n")), 0);
  ASSERT_EQ(reader_start(on_data), 0);
  // The first request answers "not yet" and sets the worker running free.
  EXPECT_EQ(reader_getscan(), READER_EBUSY);
  // Gives the worker time to deliver all three sweeps before any poll.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < 3; ++i) {
    int busy = 0;
    ASSERT_EQ(poll(busy), 0) << "sweep " << i;
    EXPECT_EQ(busy, 0) << "sweep " << i;
  }
  int busy = 0;
  EXPECT_EQ(poll(busy), READER_EENDED);
  EXPECT_EQ(busy, 0);
  ASSERT_EQ(got.sweeps.size(), 4u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(got.sweeps[static_cast<size_t>(i)], expected_sweep(i % 2 == 1)) << "sweep " << i;
  EXPECT_EQ(got.ends, 1);
  EXPECT_NE(got.thread, std::this_thread::get_id());
}

// The names label the parameter's two delivery modes in test output.
INSTANTIATE_TEST_SUITE_P(Delivery, StreamTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "WorkerThread" : "CallersThread";
                         });

// Writes one record in the recorded format: a 4-byte little-endian count, then the samples.
void write_record(std::ofstream& f, const std::vector<uint8_t>& s) {
  const auto n = static_cast<uint32_t>(s.size());
  const char len[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)};
  f.write(len, 4);
  f.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size()));
}

TEST_F(ReaderTest, RecordedSweepsRepeatWhenTheStreamIsLonger) {
  // Two records of different lengths, so each replayed sweep can be told apart.
  const std::vector<uint8_t> a = {200, 200, 10, 10, 200}, b = {1, 2, 3};
  {
    std::ofstream f(dir_ + "/sweeps.rec", std::ios::binary);
    write_record(f, a);
    write_record(f, b);
  }
  ASSERT_EQ(activate(write_ini("source=recorded\nfile=" + dir_ + "/sweeps.rec\ncount=3\n")), 0);
  ASSERT_EQ(reader_start(on_data), 0);
  int busy = 0;
  // count=3 over two records, so the third sweep repeats the first.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(poll(busy), 0);
  EXPECT_EQ(poll(busy), READER_EENDED);
  ASSERT_EQ(got.sweeps.size(), 4u);
  EXPECT_EQ(got.sweeps[0], a);
  EXPECT_EQ(got.sweeps[1], b);
  EXPECT_EQ(got.sweeps[2], a);

  // A truncated record, an empty file and a missing file are refused.
  {
    std::ofstream f(dir_ + "/cut.rec", std::ios::binary);
    write_record(f, a);
    // A record declaring 9 samples followed by only 3.
    f.write("\x09\0\0\0abc", 7);
  }
  // An empty file holds no records.
  std::ofstream(dir_ + "/empty.rec").close();
  for (const char* name : {"cut.rec", "empty.rec", "missing.rec"})
    EXPECT_EQ(activate(write_ini("source=recorded\nfile=" + dir_ + "/" + name + "\n")),
              READER_ESOURCE)
        << name;
}

}  // namespace
