// The flows that packets make: a two-way table keyed by the 5-tuple
// (addresses, protocol, ports; for ICMP the type of the request and the
// code in place of ports, so that a reply joins its request), with open
// addressing over flow slots that are reused, so that a packet allocates
// nothing once the table has grown to the flows alive at once.
//
// A flow ends when it has been idle for its protocol's timeout, when it has
// lasted the active timeout (the packet that finds it so starts the next
// flow), 5 s after a TCP FIN has been seen in both directions or an RST
// (a new SYN in that time starts a new flow at once), or at the end of the
// input. Each flow that ends goes to the FlowSink with its items: IP.src,
// IP.dst, IP.proto, IP.ttl (the initiator's first packet), the ports under
// the protocol's name or ICMP.type and ICMP.code, TCP.flags (the union) and
// TCP.state (the connection's course as Zeek names it), the application
// fields in the order first seen, then Flow.packets, Flow.bytes and
// Flow.duration (milliseconds) in power-of-two bins. The initiator is the
// sender of the first SYN, else the receiver of the first SYN-ACK, else
// the sender of the first packet.
#ifndef VEXMOR_TRAFFIC_FLOW_TABLE_H_
#define VEXMOR_TRAFFIC_FLOW_TABLE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "traffic/app_decoder.h"
#include "traffic/flow_record.h"
#include "traffic/packet_decoder.h"

namespace vexmor {

struct FlowTimeouts {
  int64_t tcp_s = 300;      // idle TCP; 0 for none
  int64_t other_s = 60;     // idle UDP, ICMP, others; 0 for none
  int64_t active_s = 1800;  // 0 for none
};

class FlowTable {
 public:
  // REQUIRES: `sink` outlives the table. Asks the sink for its fields.
  FlowTable(const FlowTimeouts& timeouts, FlowSink* sink);
  FlowTable(const FlowTable&) = delete;
  FlowTable& operator=(const FlowTable&) = delete;

  // Adds one decoded packet stamped `time_us` (microseconds since the
  // epoch); flows that have ended by that time go to the sink first.
  Status Add(int64_t time_us, const DecodedPacket& packet);
  // Hands every flow still open to the sink, in the order they began.
  Status Flush();

  int64_t flows() const { return flows_ended_; }
  // Application values past kMaxValuesPerField distinct ones of a field in
  // one flow, left out.
  int64_t dropped_values() const { return dropped_values_; }

  static constexpr int kMaxValuesPerField = 256;

 private:
  struct Key {
    uint8_t family;
    uint8_t protocol;
    // False for later fragments whose first was not seen: no ports known,
    // and none stored (a port 0 is not what they held).
    bool ported;
    uint8_t unused;
    uint16_t port[2];
    uint8_t address[2][16];
  };
  struct Entry {
    FieldId field;
    uint32_t offset;
    uint32_t size;
  };
  enum List : uint8_t { kTcpList, kOtherList, kClosingList, kLists };
  struct Flow {
    Key key;
    uint32_t hash;
    int32_t prev, next;  // in its list
    uint8_t list;
    bool in_use;
    int64_t first_us, last_us;
    int64_t bytes, packets;
    uint8_t flags[2];  // TCP flags per side, side 0 being key.address[0]
    uint8_t ttl[2];
    bool seen[2];
    int8_t first_side, syn_side, synack_side, first_rst_side;
    std::string values;  // the application values' bytes
    std::vector<Entry> entries;
  };

  void MakeKey(const DecodedPacket& packet, Key* key, int* side) const;
  int32_t Find(const Key& key, uint32_t hash) const;
  int32_t Insert(const Key& key, uint32_t hash, int64_t time_us);
  void Erase(int32_t index);
  void Grow();
  void Link(int32_t index, uint8_t list);
  void Unlink(int32_t index);
  // The idle timeout of the flows of `list`; 0 for none.
  int64_t IdleUs(uint8_t list) const;
  Status Expire(int64_t now_us);
  Status End(int32_t index);
  void Update(Flow* flow, int side, int64_t time_us, const DecodedPacket& packet);
  void AddValue(Flow* flow, FieldId field, std::string_view value);
  // The packet's ports, or for a later fragment its first fragment's; false
  // when it has none.
  bool Ports(const DecodedPacket& packet, uint16_t* sport, uint16_t* dport);
  Status Emit(const Flow& flow);

  FlowTimeouts timeouts_;
  FlowSink* sink_;
  FieldId ids_[32];
  std::vector<Flow> flows_;
  std::vector<int32_t> free_;
  std::vector<int32_t> slots_;  // -1 when empty
  size_t live_ = 0;
  int32_t head_[kLists], tail_[kLists];
  int64_t now_us_ = INT64_MIN;
  int64_t flows_ended_ = 0;
  int64_t dropped_values_ = 0;
  AppDecoder app_;
  FlowRecord record_;
  // The ports of recent first fragments, for the fragments after them.
  struct Fragment {
    uint32_t id;
    uint8_t family, protocol;
    bool used;
    uint16_t sport, dport;
    uint8_t src[16], dst[16];
  };
  std::vector<Fragment> fragments_;
  char text_[16][64];  // the record's fixed values
};

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_FLOW_TABLE_H_
