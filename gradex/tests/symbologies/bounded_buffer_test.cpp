/*
 * Tests a fixed-capacity buffer, run once with 32-bit and once with 8-bit items, over storage with
 * two guard entries after its capacity. Refused writes must leave the count, the storage and the
 * guards unchanged; set writes only below the count, and resize zeroes the entries it adds. Clear
 * must zero every entry written since the last clear, even after the count was shrunk by hand.
 * When the buffer is built without a fourth argument, clear zeroes the whole capacity.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "symbologies/symbology.h"

namespace gradex {
namespace {

// A buffer of capacity 4 over storage with guard entries after it, so that
// a write past the capacity shows as a changed guard.
template <typename T>
class BoundedBufferTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kCapacity = 4;
  // 0x5A fits in a byte, so the guard check works the same for both item types.
  static constexpr T kJunk = 0x5A;

  std::array<T, kCapacity + 2> storage{};
  // The storage starts value-initialised to zeros; the last test builds a buffer without this
  // fourth argument 0 and expects a different clear.
  BoundedBuffer<T> buf{0, kCapacity, storage.data(), 0};

  void fill_with_junk() { storage.fill(kJunk); }
  bool guards_intact() const {
    return storage[kCapacity] == kJunk && storage[kCapacity + 1] == kJunk;
  }
  bool all_zero_within_capacity() const {
    for (uint32_t i = 0; i < kCapacity; ++i) {
      if (storage[i] != 0) return false;
    }
    return true;
  }
};

using ItemTypes = ::testing::Types<uint32_t, uint8_t>;
TYPED_TEST_SUITE(BoundedBufferTest, ItemTypes);

TYPED_TEST(BoundedBufferTest, WritesRefusedPastTheCapacityLeaveEverythingAsItWas) {
  this->fill_with_junk();
  const TypeParam two[] = {1, 2};
  const TypeParam three[] = {3, 4, 5};
  ASSERT_TRUE(this->buf.append(two, 2));
  ASSERT_TRUE(this->buf.push(6));
  // After two appended entries and one push, the count is 3 of 4, so a two-entry append has one
  // free place and is refused.
  EXPECT_FALSE(this->buf.append(three, 2)) << "two entries into one free place";
  EXPECT_EQ(this->buf.count, 3u);
  EXPECT_EQ(this->storage[3], this->kJunk) << "a refused append writes none of its entries";
  ASSERT_TRUE(this->buf.push(7));
  EXPECT_FALSE(this->buf.push(8));
  EXPECT_FALSE(this->buf.append(three, 1));
  // Resizing to 5 and setting index 4 are refused at the capacity, just as a push is.
  EXPECT_FALSE(this->buf.resize(this->kCapacity + 1));
  EXPECT_FALSE(this->buf.set(this->kCapacity, 9));
  EXPECT_EQ(this->buf.count, this->kCapacity);
  EXPECT_TRUE(this->guards_intact());
  const std::array<TypeParam, 4> written = {1, 2, 6, 7};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(this->storage[i], written[i]) << i;
}

TYPED_TEST(BoundedBufferTest, SetWritesOnlyWithinTheCountAndResizeZeroesWhatItAdds) {
  this->fill_with_junk();
  ASSERT_TRUE(this->buf.push(1));
  EXPECT_FALSE(this->buf.set(1, 2)) << "entry 1 lies past a count of 1";
  EXPECT_EQ(this->storage[1], this->kJunk);
  ASSERT_TRUE(this->buf.resize(3));
  EXPECT_EQ(this->storage[0], TypeParam{1});
  EXPECT_EQ(this->storage[1], TypeParam{0});
  EXPECT_EQ(this->storage[2], TypeParam{0});
  EXPECT_EQ(this->storage[3], this->kJunk) << "past the new count stays as it was";
  EXPECT_TRUE(this->buf.set(2, 3));
  EXPECT_EQ(this->storage[2], TypeParam{3});
}

// Clear zeroes only what was filled since the last clear, so each way of
// filling has to leave its mark; a read that shrinks the count directly
// must not hide what it wrote before.
TYPED_TEST(BoundedBufferTest, ClearZeroesEverythingWrittenSinceTheLastClear) {
  const TypeParam two[] = {1, 2};
  struct Fill {
    const char* name;
    void (*fill)(BoundedBuffer<TypeParam>&, const TypeParam*);
  };
  const Fill fills[] = {
      {"push",
       [](BoundedBuffer<TypeParam>& b, const TypeParam*) {
         b.push(1);
         b.push(2);
         b.push(3);
       }},
      {"append",
       [](BoundedBuffer<TypeParam>& b, const TypeParam* s) {
         b.append(s, 2);
         b.append(s, 1);
       }},
      {"resize and set",
       [](BoundedBuffer<TypeParam>& b, const TypeParam*) {
         b.resize(3);
         b.set(2, 3);
       }},
  };
  for (const Fill& f : fills) {
    // The storage is zeroed and the guards are restored on each pass, so a zero found afterwards
    // comes from clear and not from the previous fill.
    this->storage.fill(0);
    this->storage[this->kCapacity] = this->storage[this->kCapacity + 1] = this->kJunk;
    this->buf.clear();
    f.fill(this->buf, two);
    EXPECT_EQ(this->buf.count, 3u) << f.name;
    // Entries 1 and 2 still hold values here; a clear that zeroed only up to the count would leave
    // them.
    this->buf.count = 1;  // a read that gives back part of what it read
    this->buf.clear();
    EXPECT_EQ(this->buf.count, 0u) << f.name;
    EXPECT_TRUE(this->all_zero_within_capacity()) << f.name;
    EXPECT_TRUE(this->guards_intact()) << f.name;
  }
}

TYPED_TEST(BoundedBufferTest, ClearOverStorageOfUnknownContentsZeroesTheWholeCapacity) {
  this->fill_with_junk();
  BoundedBuffer<TypeParam> unknown{0, this->kCapacity, this->storage.data()};
  unknown.clear();
  EXPECT_TRUE(this->all_zero_within_capacity());
  EXPECT_TRUE(this->guards_intact());
  // The dirty mark is reset to 0 after clearing, so a later clear has nothing left to zero.
  EXPECT_EQ(unknown.dirty, 0u);
}

}  // namespace
}  // namespace gradex
