/*
 * Runs a capture through filter, decoder and flow table, one packet at a time, and keeps the
 * tallies for the closing text. An undecodable packet is counted by its fault and passed over,
 * while a filter or flow table failure ends the run.
 */
#include "traffic/packet_flows.h"

#include "base/interrupt.h"

namespace vexmor {

int64_t PacketCounts::Undecodable() const {
  int64_t total = 0;
  for (int64_t count : undecodable) total += count;
  return total;
}

std::string PacketCounts::UndecodableText() const {
  const int64_t total = Undecodable();
  if (total == 0) return "none undecodable";
  std::string text = std::to_string(total) + " undecodable (";
  bool first = true;
  // Starts past kNone, whose slot ReadPackets never raises.
  for (int i = 1; i < static_cast<int>(DecodeFault::kCount); ++i) {
    if (undecodable[i] == 0) continue;
    if (!first) text += ", ";
    first = false;
    text += DecodeFaultName(static_cast<DecodeFault>(i));
    text += ' ';
    text += std::to_string(undecodable[i]);
  }
  return text + ")";
}

Status ReadPackets(PacketReader* reader, PacketFilter* filter, FlowTable* flows,
                   PacketCounts* counts) {
  CapturedPacket packet;
  DecodedPacket decoded;
  while (reader->Next(&packet)) {
    if (InterruptRequested()) return Status::Interrupted();
    // Each packet read is then counted once more, as filtered out, undecodable or decoded, unless
    // the filter fails.
    ++counts->read;
    if (!filter->empty()) {
      bool keep = true;
      VEXMOR_RETURN_IF_ERROR(filter->Select(packet, &keep));
      if (!keep) {
        ++counts->filtered_out;
        continue;
      }
    }
    const DecodeFault fault =
        DecodePacket(packet.link_type, packet.data, packet.captured, &decoded);
    if (fault != DecodeFault::kNone) {
      ++counts->undecodable[static_cast<int>(fault)];
      continue;
    }
    ++counts->decoded;
    VEXMOR_RETURN_IF_ERROR(flows->Add(packet.time_us, decoded));
  }
  // Next() returns false without a status, so a signal that cut the reading short would otherwise
  // pass for the end of the capture.
  if (InterruptRequested()) return Status::Interrupted();
  return Status();
}

}  // namespace vexmor
