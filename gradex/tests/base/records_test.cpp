// Verification records: creation, sharing, deep copies and resizing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "base/records.h"
#include "gradex.h"

namespace gradex {
namespace {

// Lets unique_ptr release each record through free_verification when a test leaves scope.
struct VerificationDeleter {
  void operator()(POLYSCAN_T* p) const { free_verification(p); }
};
using Verification = std::unique_ptr<POLYSCAN_T, VerificationDeleter>;

TEST(Records, NewVerificationIsEmpty) {
  // A capacity of kElementCapacity gives each scan a DATASIZE of 4096. With MAXSCANS 5, NUMSCANS
  // starts at 0 and SCANUPTO at 1.
  Verification v(create_verification(5, kElementCapacity));
  EXPECT_EQ(v->MAXSCANS, 5);
  EXPECT_EQ(v->NUMSCANS, 0);
  EXPECT_EQ(v->SCANUPTO, 1);
  for (int i = 0; i < 5; ++i) {
    const SCANINFO_T& s = v->SIP[i];
    EXPECT_EQ(s.BCP->SYMB, NOSYMB);
    EXPECT_EQ(s.BCP->RAW->COUNT, 0u);
    EXPECT_EQ(s.BCP->COOKED->LEN, 0);
    EXPECT_EQ(s.DATASIZE, 4096);
    EXPECT_EQ(s.ANP->SIZ, static_cast<uint32_t>(ABUFSIZE));
    // The scan's results share the decode's buffers.
    EXPECT_EQ(s.COP->RAW, s.BCP->RAW);
    EXPECT_EQ(s.COP->COOKED, s.BCP->COOKED);
    EXPECT_EQ(s.COP->SYMP, &s.BCP->SYMB);
    EXPECT_EQ(s.COP->CDP, s.BCP->CHKDIGIT);
  }
  // n + 1 averages, each with buffers of its own.
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(*v->AVGE[i].SYMP, NOSYMB);
    EXPECT_EQ(v->AVGE[i].RAW->COUNT, 0u);
    // No average's buffers alias any scan's decode buffers.
    for (int j = 0; j < 5; ++j) EXPECT_NE(v->AVGE[i].RAW, v->SIP[j].BCP->RAW);
  }
  EXPECT_NE(v->AVGE[0].RAW, v->AVGE[5].RAW);
}

class CopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The markers sit at high indices (BARS[4000], BIP[4095], MEM up to 6000). A copy that moved
    // only a short prefix of each buffer would miss them.
    SCANINFO_T& s = src();
    s.BCP->SYMB = C128;
    s.BCP->RAW->COUNT = 3;
    s.BCP->RAW->CW[2] = 77;
    s.BCP->COOKED->LEN = 2;
    s.BCP->COOKED->TEXT[1] = 'Z';
    s.BCP->BC = 4000;
    s.BCP->BARS[4000] = 1234;
    s.BCP->CHKDIGIT[1].CDC = 9;
    s.ANP->ANALOGUE_COUNT = 6000;
    for (int i = 0; i < 6000; ++i) s.ANP->MEM[i] = static_cast<uint16_t>(i * 7);
    s.TSP->CC = 12;
    s.TSP->CGP[99].C = 5;
    s.ASP->CC = 11;
    s.ASP->CIP[3].V = 0.5f;
    s.ASP->BIP[4095].PEAK = 42;
    s.COP->TIP->GAIN = 1.5f;
    s.COP->APERTURE = 150;
    s.ROW = 3;
    // dst's ROW is set apart from src's to show that copy_scan leaves ROW alone.
    dst().ROW = 8;
  }
  SCANINFO_T& src() { return v_->SIP[0]; }
  SCANINFO_T& dst() { return v_->SIP[1]; }
  // Two scans: SIP[0] is the source and SIP[1] the destination.
  Verification v_{create_verification(2, kElementCapacity)};
};

TEST_F(CopyTest, DestinationIsIndependentOfTheSource) {
  EXPECT_EQ(copy_scan(&dst(), &src()), 4096);
  // Scribble over the source: the copy must not change.
  src().BCP->RAW->CW[2] = 0;
  src().BCP->COOKED->TEXT[1] = 0;
  src().BCP->BARS[4000] = 0;
  std::memset(src().ANP->MEM, 0, ABUFSIZE * sizeof(uint16_t));
  src().COP->TIP->GAIN = 0;
  src().ASP->BIP[4095].PEAK = 0;
  const SCANINFO_T& d = dst();
  EXPECT_EQ(d.BCP->SYMB, C128);
  EXPECT_EQ(*d.COP->SYMP, C128);
  EXPECT_EQ(d.BCP->RAW->COUNT, 3u);
  EXPECT_EQ(d.BCP->RAW->CW[2], 77u);
  EXPECT_EQ(d.BCP->COOKED->TEXT[1], 'Z');
  EXPECT_EQ(d.BCP->BARS[4000], 1234);
  EXPECT_EQ(d.BCP->CHKDIGIT[1].CDC, 9);
  EXPECT_EQ(d.ANP->ANALOGUE_COUNT, 6000);
  for (int i = 0; i < 6000; ++i) ASSERT_EQ(d.ANP->MEM[i], static_cast<uint16_t>(i * 7));
  EXPECT_EQ(d.TSP->CC, 12);
  EXPECT_EQ(d.TSP->CGP[99].C, 5u);
  EXPECT_EQ(d.ASP->CC, 11);
  EXPECT_EQ(d.ASP->CIP[3].V, 0.5f);
  EXPECT_EQ(d.ASP->BIP[4095].PEAK, 42);
  EXPECT_EQ(d.COP->TIP->GAIN, 1.5f);
  EXPECT_EQ(d.COP->APERTURE, 150);
  EXPECT_EQ(d.ROW, 8);  // ROW is not copied
  // The copy keeps its own buffers.
  EXPECT_NE(d.BCP->RAW, src().BCP->RAW);
  // Inside the destination, the results still point at its own decode buffers.
  EXPECT_EQ(d.COP->RAW, d.BCP->RAW);
}

TEST_F(CopyTest, WorkingArrayPointersAreNotCarried) {
  float work[4] = {};
  // RT points into a caller's working array. The copy must leave the destination's RT null rather
  // than share it.
  src().ASP->CIP[0].RT = work;
  copy_scan(&dst(), &src());
  EXPECT_EQ(dst().ASP->CIP[0].RT, nullptr);
}

TEST(Records, CopyIntoSmallerCapacityStaysInBounds) {
  Verification big(create_verification(1, kElementCapacity));
  Verification small(create_verification(1, 100));
  // BC of 4000 exceeds the 100-entry destination. The copy must keep the counts below 100 while
  // DATASIZE stays the destination's.
  big->SIP[0].BCP->BC = 4000;
  big->SIP[0].ASP->BC = 4000;
  big->SIP[0].BCP->BARS[99] = 5;
  EXPECT_EQ(copy_scan(&small->SIP[0], &big->SIP[0]), 4096);
  EXPECT_EQ(small->SIP[0].DATASIZE, 100);
  EXPECT_EQ(small->SIP[0].BCP->BARS[99], 5);
  EXPECT_LT(small->SIP[0].BCP->BC, 100);
  EXPECT_LT(small->SIP[0].ASP->BC, 100);
}

TEST(Records, ResizeKeepsCountsAndEmptiesSlots) {
  Verification v(create_verification(11, kElementCapacity));
  v->NUMSCANS = 3;
  v->SCANUPTO = 3;
  v->SIP[0].BCP->SYMB = EAN;
  std::strcpy(v->VERSION, "kept");
  // Resizing from 11 to 21 keeps the counts and VERSION, but resets every slot, so the EAN set in
  // slot 0 reads NOSYMB afterwards.
  resize_verification(v.get(), 21);
  EXPECT_EQ(v->MAXSCANS, 21);
  EXPECT_EQ(v->NUMSCANS, 3);
  EXPECT_EQ(v->SCANUPTO, 3);
  EXPECT_STREQ(v->VERSION, "kept");
  for (int i = 0; i < 21; ++i) EXPECT_EQ(v->SIP[i].BCP->SYMB, NOSYMB);
  // The averages grow with MAXSCANS to 22, so index 21 exists.
  EXPECT_EQ(*v->AVGE[21].SYMP, NOSYMB);
}

TEST(Records, ReaderInfoLayout) {
  // Pins the structure's size and two field offsets, so any change to its layout fails here.
  EXPECT_EQ(sizeof(TNEWREADERINFO), 301u);
  EXPECT_EQ(offsetof(TNEWREADERINFO, WAVELENGTH), 10u);
  EXPECT_EQ(offsetof(TNEWREADERINFO, FACTORYCALUSER), 44u);
}

}  // namespace
}  // namespace gradex
