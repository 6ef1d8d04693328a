// Shared pieces of the capture tests: a per-test folder with the tool's
// settings files, and a stand-in reader's settings.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "gradex.h"
#include "testsupport/env_guard.h"

namespace snapcap::testing {

using testsupport::EnvGuard;

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path);
  f << text;
  ASSERT_TRUE(f.good()) << path;
}

inline std::string read_text(const std::string& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The stand-in reader's settings: readers, description, sweeps and faults.
struct ReaderSetup {
  std::string readers = "reader1=0x0312, /dev/ttyUSB0, 1\n";
  std::string description = "serial=0x2A51\ncalmin=0x0100\ncalmax=0xFE00\nadmin=0\nadmax=0xFF00\n";
  std::string sweeps = "symbology=ean13\ndata=590123412345\ncount=60\n";
  std::string faults;
  bool present = true;  // false: no reader.ini at all
  std::string text() const {
    return "[Readers]\n" + readers + "[Description]\n" + description + "[Sweeps]\n" + sweeps +
           "[Faults]\n" + faults;
  }
};

// Loads a captured file through the core and checks what a capture of the
// stand-in's ideal EAN-13 must hold: `scans` scans, every one decoded whole,
// graded 4 on average.
inline void expect_captured_ean13(const std::string& path, int scans) {
  ASSERT_EQ(gradex_init(GRADEX_INI, nullptr, nullptr, nullptr, nullptr), 0);
  uint32_t extra = 0;
  ASSERT_EQ(gradex_load(path.c_str(), &extra, nullptr), 0);
  PSP psp = gradex_data();
  EXPECT_EQ(psp->NUMSCANS, scans);
  EXPECT_EQ(*psp->AVGE[0].SYMP, EAN);
  const CODESTR& text = *psp->AVGE[0].COOKED;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.TEXT), text.LEN), "5901234123457");
  EXPECT_EQ(std::string(psp->VERSION).rfind("snapcap; ", 0), 0u) << psp->VERSION;
  EXPECT_EQ(psp->READER->SERIALNUMBER, 0x2A51);
  EXPECT_EQ(psp->AVGE[0].APP->OVERALL, 4);
  for (int i = 0; i < psp->NUMSCANS; ++i) {
    EXPECT_EQ(psp->SIP[i].BCP->LLVERR, 0) << "scan " << i;
    EXPECT_EQ(psp->SIP[i].COP->APP->OVERALL, 4) << "scan " << i;
  }
}

// A folder of its own per test: cfg/ is the configuration home with
// Zantor/Verifier/ in it, tmp/ the temporary folder.
class CaptureFolder {
 public:
  CaptureFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = ::testing::TempDir() + "capture_" + std::to_string(::getpid()) + "_" +
            info->test_suite_name() + "_" + info->name();
    for (char& c : root_)
      if (c == '/' && &c > &root_[::testing::TempDir().size()]) c = '_';
    std::system(("rm -rf '" + root_ + "' && mkdir -p '" + base() + "' '" + tmp() + "'").c_str());
    write_file(calibration(), "calibration 2026-12-01\n");
  }
  ~CaptureFolder() { std::system(("rm -rf '" + root_ + "'").c_str()); }

  const std::string& root() const { return root_; }
  std::string config_home() const { return root_ + "/cfg"; }
  std::string base() const { return config_home() + "/Zantor/Verifier/"; }
  std::string tmp() const { return root_ + "/tmp"; }
  std::string calibration() const { return base() + "reader.cal"; }

  void write_verifier_ini(const std::string& calib, const std::string& decode_config) const {
    write_file(base() + "verifier.ini",
               "[Application]\nCalibFile=" + calib + "\nDecodeConfig=" + decode_config + "\n");
  }
  void write_reader_ini(const ReaderSetup& r) const {
    if (r.present) write_file(base() + "reader.ini", r.text());
  }
  // Settings that capture with the given reader and the shipped core configuration.
  void write_all(const ReaderSetup& r) const {
    write_verifier_ini(calibration(), GRADEX_INI);
    write_reader_ini(r);
  }

 private:
  std::string root_;
};

}  // namespace snapcap::testing
