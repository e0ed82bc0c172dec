/*
 * Computes a transaction's two rounded figures from the engine's texts, returning early with the
 * figures not yet reached marked absent when a count is NULL or the packet count is zero.
 */
#include "capture/transaction_line.h"

#include <limits>

namespace vexmor {

PacketFigures ComputePacketFigures(const char* bytes_count, const char* packets_count) {
  PacketFigures figures;
  if (bytes_count == nullptr) return figures;
  const int64_t bytes = LeadingInteger(bytes_count);
  figures.has_bytes = true;
  figures.bytes = (bytes / 10) * 10;
  if (packets_count == nullptr) return figures;
  const int64_t packets = LeadingInteger(packets_count);
  if (packets == 0) return figures;
  // The one quotient that overflows.
  const int64_t per_packet = (packets == -1 && bytes == std::numeric_limits<int64_t>::min())
                                 ? std::numeric_limits<int64_t>::max()
                                 : bytes / packets;
  figures.has_per_packet = true;
  // 1,999 bytes in 100 packets give 19 here, stored as 10.
  figures.per_packet = (per_packet / 10) * 10;
  return figures;
}

}  // namespace vexmor
