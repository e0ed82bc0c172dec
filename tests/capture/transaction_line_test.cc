/*
 * Feeds byte and packet counts as text to ComputePacketFigures and checks which figures come back,
 * and their values.
 */
#include "capture/transaction_line.h"

#include <gtest/gtest.h>

namespace vexmor {

namespace {

// Both figures are cut to tens: 1234 bytes over 7 packets give 1230 and 170 (from 176), and -15
// gives -10, not -20.
TEST(TransactionLineTest, PacketFiguresTruncateTowardZero) {
  const struct {
    const char* bytes;
    const char* packets;
    bool has_bytes;
    int64_t byt;
    // False for a NULL, zero or non-numeric packet count, though the byte figure stands; NULL
    // bytes lose both.
    bool has_bpp;
    int64_t bpp;
  } cases[] = {
      {"1234", "7", true, 1230, true, 170},
      {"9", "1", true, 0, true, 0},
      {"-15", "1", true, -10, true, -10},
      {"1000", "17", true, 1000, true, 50},
      {"1000", "0", true, 1000, false, 0},
      {"1000", "abc", true, 1000, false, 0},
      {nullptr, "7", false, 0, false, 0},
      {"1000", nullptr, true, 1000, false, 0},
      {"5000000000", "2", true, 5000000000, true, 2500000000},
  };
  for (const auto& c : cases) {
    const PacketFigures f = ComputePacketFigures(c.bytes, c.packets);
    EXPECT_EQ(f.has_bytes, c.has_bytes) << c.bytes;
    // Without its flag a figure's expected 0 is filler, so it goes unchecked.
    if (c.has_bytes) {
      EXPECT_EQ(f.bytes, c.byt) << c.bytes;
    }
    EXPECT_EQ(f.has_per_packet, c.has_bpp) << c.bytes;
    if (c.has_bpp) {
      EXPECT_EQ(f.per_packet, c.bpp) << c.bytes;
    }
  }
}

}  // namespace

}  // namespace vexmor
