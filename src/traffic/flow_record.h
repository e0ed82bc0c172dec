// One flow as the traffic readers (packets, connection logs) hand it to the
// capture database writer: one row of `transactions` and its element rows.
#ifndef VEXMOR_TRAFFIC_FLOW_RECORD_H_
#define VEXMOR_TRAFFIC_FLOW_RECORD_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace vexmor {

// A (protocol, field) pair of the capture's catalogue, as numbered by the
// FlowSink that receives the flows.
using FieldId = uint32_t;

struct FlowItem {
  FieldId field;
  // Byte for byte as seen; valid until the reader hands over its next flow.
  std::string_view value;
};

struct FlowRecord {
  int64_t first_s = 0;
  int64_t first_us = 0;
  int64_t last_s = 0;
  int64_t last_us = 0;
  int64_t bytes = 0;    // layer-3 bytes, both directions
  int64_t packets = 0;  // both directions
  // One per distinct value per field, in the order first seen. The reader
  // keeps the vector and its values between flows, so that the hot loop
  // allocates nothing per flow.
  std::vector<FlowItem> items;
};

// Where a reader delivers its flows (the capture database writer, or a test).
class FlowSink {
 public:
  virtual ~FlowSink() = default;
  // The id of `protocol`.`field`, added to the catalogue when new. Readers
  // ask once per field, before their loop, and keep the id.
  virtual FieldId Field(std::string_view protocol, std::string_view field) = 0;
  // Takes one whole flow; a failure stops the reader, which returns it.
  virtual Status Add(const FlowRecord& flow) = 0;
};

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_FLOW_RECORD_H_
