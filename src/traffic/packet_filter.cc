#include "traffic/packet_filter.h"

#include <pcap/pcap.h>

namespace vexmor {

namespace {

// Large enough for any packet: the filter's own limit must cut nothing.
constexpr int kFilterSnapLength = 262144;

// The DLT_ number libpcap's compiler takes for a pcapng file's LINKTYPE_
// number: the same but for the few that differ by system.
int CompilerLinkType(int link_type) {
  switch (link_type) {
    case 100:
      return DLT_ATM_RFC1483;
    case 101:
      return DLT_RAW;
    case 102:
      return DLT_SLIP_BSDOS;
    case 103:
      return DLT_PPP_BSDOS;
    default:
      return link_type;
  }
}

}  // namespace

PacketFilter::PacketFilter(std::string expression) : expression_(std::move(expression)) {}

PacketFilter::~PacketFilter() {
  for (auto& [link_type, program] : programs_) pcap_freecode(program.get());
}

Status PacketFilter::Select(const CapturedPacket& packet, bool* keep) {
  auto found = programs_.find(packet.link_type);
  if (found == programs_.end()) {
    pcap_t* dead = pcap_open_dead(CompilerLinkType(packet.link_type), kFilterSnapLength);
    if (dead == nullptr) return Status::Failure("can't compile filter \"%s\"", expression_.c_str());
    auto program = std::make_unique<bpf_program>();
    const int result =
        pcap_compile(dead, program.get(), expression_.c_str(), 1, PCAP_NETMASK_UNKNOWN);
    const std::string error = pcap_geterr(dead);
    pcap_close(dead);
    if (result != 0)
      return Status::Usage("filter \"%s\" does not compile for link type %d: %s",
                           expression_.c_str(), packet.link_type, error.c_str());
    found = programs_.emplace(packet.link_type, std::move(program)).first;
  }
  struct pcap_pkthdr header = {};
  header.caplen = packet.captured;
  header.len = packet.length;
  *keep = pcap_offline_filter(found->second.get(), &header, packet.data) != 0;
  return Status();
}

}  // namespace vexmor
