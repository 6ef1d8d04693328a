// The decode checks' comparison of the decode with the profile's character
// records, by each family's own rules: records one per codeword and equal
// to them (the shared rule), the Code 128 reversed stop record, GS1
// DataBar's found characters and EAN/UPC's digits without parity.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/records.h"
#include "base/settings.h"
#include "grade/decode_checks.h"
#include "gradex.h"
#include "support/process_state.h"

namespace gradex {
namespace {

struct Case {
  const char* what;
  SYMB_E symb;
  std::vector<uint32_t> codewords;
  std::vector<uint32_t> records;
  bool reffail;
};

TEST(DecodeChecks, CodewordsAgainstCharacterRecordsByFamily) {
  testing::use_default_settings();
  const Case cases[] = {
      {"shared: equal records", C39, {43, 1, 2, 43}, {43, 1, 2, 43}, false},
      {"shared: a record short", C39, {43, 1, 2, 43}, {43, 1, 2}, true},
      {"shared: a record differs", ITF, {1, 2, 3}, {1, 9, 3}, true},
      {"Code 128: closed by the reversed stop", C128, {104, 5, 106}, {104, 5, 106, 107}, false},
      {"Code 128: no reversed stop", C128, {104, 5, 106}, {104, 5, 106, 106}, true},
      {"Code 128: one record per codeword", C128, {104, 5, 106}, {104, 5, 106}, true},
      {"DataBar: records found", RSS, {1, 2, 3, 4, 5}, {9}, false},
      {"DataBar: no records", RSS, {1, 2, 3, 4, 5}, {}, true},
      {"EAN/UPC: digits agree, parity aside", EAN, {42, 0x11, 0x22, 43}, {42, 0x01, 0x32, 43}, false},
      {"EAN/UPC: a digit differs", EAN, {42, 0x11, 0x22, 43}, {42, 0x11, 0x23, 43}, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<POLYSCAN_T, void (*)(POLYSCAN_T*)> v{create_verification(1, kElementCapacity),
                                                         free_verification};
    SCANINFO_T& s = v->SIP[0];
    s.BCP->SYMB = c.symb;
    s.BCP->RAW->COUNT = static_cast<uint32_t>(c.codewords.size());
    for (size_t i = 0; i < c.codewords.size(); ++i) s.BCP->RAW->CW[i] = c.codewords[i];
    s.ASP->CC = static_cast<uint16_t>(c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) s.ASP->CIP[i].C = c.records[i];
    TNEWREADERINFO r{};
    r.WAVELENGTH = 660;
    const uint32_t m = decode_checks(library_symbologies(), s, r);
    EXPECT_EQ((m & ERRMASK_REFFAIL) != 0, c.reffail) << c.what;
  }
  testing::use_default_settings();
}

}  // namespace
}  // namespace gradex
