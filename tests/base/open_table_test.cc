// The open-addressing table against a set of the values put in: every value
// is found again across its doublings, and Reset and Clear leave it empty
// however full it was, ready to be filled again.
#include "base/open_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vexmor {

namespace {

struct Slot {
  uint32_t value = 0;  // 0: free
  bool free() const { return value == 0; }
};

// Few hash bits, so that values collide and probes run on.
uint64_t HashOf(uint32_t value) { return value % 37; }

bool Holds(const OpenTable<Slot>& table, uint32_t value) {
  return !table.Probe(HashOf(value), [&](const Slot& slot) { return slot.value == value; }).free();
}

void Put(OpenTable<Slot>* table, uint32_t value) {
  Slot& slot = table->Probe(HashOf(value), [&](const Slot& held) { return held.value == value; });
  if (slot.free())
    table->Fill(slot, Slot{value}, [](const Slot& held) { return HashOf(held.value); });
}

TEST(OpenTableTest, FindsWhatWasPutAndEmptiesWhenResetOrCleared) {
  OpenTable<Slot> table(5, 4);
  for (uint32_t value = 1; value <= 500; ++value) Put(&table, value);
  EXPECT_EQ(table.taken(), 500u);
  for (uint32_t value = 1; value <= 500; ++value) EXPECT_TRUE(Holds(table, value)) << value;
  EXPECT_FALSE(Holds(table, 501));

  table.Reset(8);
  EXPECT_EQ(table.taken(), 0u);
  EXPECT_FALSE(Holds(table, 1));
  for (uint32_t value = 1; value <= 3; ++value) Put(&table, value);
  EXPECT_EQ(table.taken(), 3u);

  table.Clear();
  EXPECT_EQ(table.taken(), 0u);
  for (uint32_t value = 1; value <= 3; ++value) EXPECT_FALSE(Holds(table, value)) << value;
  Put(&table, 7);
  EXPECT_TRUE(Holds(table, 7));
  EXPECT_EQ(table.taken(), 1u);
}

}  // namespace

}  // namespace vexmor
