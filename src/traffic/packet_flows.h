// The packets of a capture made into flows: each packet read, selected by
// the filter, decoded and added to the flow table, and counted on the way.
#ifndef VEXMOR_TRAFFIC_PACKET_FLOWS_H_
#define VEXMOR_TRAFFIC_PACKET_FLOWS_H_

#include <cstdint>
#include <string>

#include "base/status.h"
#include "traffic/flow_table.h"
#include "traffic/packet_decoder.h"
#include "traffic/packet_filter.h"
#include "traffic/packet_reader.h"

namespace vexmor {

struct PacketCounts {
  int64_t read = 0;
  int64_t filtered_out = 0;
  int64_t decoded = 0;
  int64_t undecodable[static_cast<int>(DecodeFault::kCount)] = {};

  int64_t Undecodable() const;
  // "N undecodable (bad IP header 3, not IP 12)", or "none undecodable".
  std::string UndecodableText() const;
};

// Reads every packet of `reader` into `flows` (not flushed). Stops early
// on a signal (Status::Interrupted()), a filter that does not compile or
// a failure of the flows' sink.
Status ReadPackets(PacketReader* reader, PacketFilter* filter, FlowTable* flows,
                   PacketCounts* counts);

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_PACKET_FLOWS_H_
