// A tcpdump filter expression (-f), compiled by libpcap for each link type
// the packets come with, the first time one comes, and run on each packet.
#ifndef VEXMOR_TRAFFIC_PACKET_FILTER_H_
#define VEXMOR_TRAFFIC_PACKET_FILTER_H_

#include <map>
#include <memory>
#include <string>

#include "base/status.h"
#include "traffic/packet_reader.h"

struct bpf_program;

namespace vexmor {

class PacketFilter {
 public:
  // An empty expression keeps every packet.
  explicit PacketFilter(std::string expression);
  ~PacketFilter();
  PacketFilter(const PacketFilter&) = delete;
  PacketFilter& operator=(const PacketFilter&) = delete;

  bool empty() const { return expression_.empty(); }

  // Sets *keep to whether the expression selects `packet`; fails when it
  // does not compile for the packet's link type, naming both.
  Status Select(const CapturedPacket& packet, bool* keep);

 private:
  std::string expression_;
  std::map<int, std::unique_ptr<bpf_program>> programs_;  // by link type
};

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_PACKET_FILTER_H_
