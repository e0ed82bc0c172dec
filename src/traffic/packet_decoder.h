// The decoding of one captured packet, from its link layer to the transport
// header: the addresses, protocol, ports (ICMP type and code in their
// place), lengths and TCP flags a flow is made of, and where the transport
// payload starts. Link layers: Ethernet with VLAN tags, MPLS labels and
// PPPoE sessions; Linux cooked (v1 and v2); raw IP; BSD null and loopback;
// PPP; Cisco HDLC. A packet's flow is its outermost IP header's: a tunnel (IP in IP,
// GRE, a UDP tunnel) is one flow of the tunnel's own protocol and ports.
// Every read is bounded by the captured bytes, and every loop (VLAN tags,
// MPLS labels, IPv6 extension headers) advances or stops.
#ifndef VEXMOR_TRAFFIC_PACKET_DECODER_H_
#define VEXMOR_TRAFFIC_PACKET_DECODER_H_

#include <cstddef>
#include <cstdint>

namespace vexmor {

// Why a packet makes no flow. Each has a name for the closing lines.
enum class DecodeFault : uint8_t {
  kNone = 0,
  kLinkType,         // a link type this decoder does not read
  kLinkHeader,       // the link layer is cut short or malformed
  kNotIp,            // a frame of another network protocol (ARP, LLC, ...)
  kIpHeader,         // an IP header cut short, of a wrong version or length
  kIpLength,         // an IP length field smaller than its own header
  kTransportHeader,  // a TCP, UDP or ICMP header cut short or malformed
  kCount,
};
const char* DecodeFaultName(DecodeFault fault);

struct DecodedPacket {
  uint8_t family;  // 4 or 6
  uint8_t protocol;
  uint8_t ttl;  // hop limit for IPv6
  uint8_t tcp_flags;
  uint8_t address_size;  // 4 or 16
  uint8_t src[16];
  uint8_t dst[16];
  // TCP, UDP: the ports; ICMP and ICMPv6: type and code. False for a later
  // fragment, whose ports the first fragment carried.
  bool has_ports;
  uint16_t sport;
  uint16_t dport;
  // A fragment of a larger datagram: its identification, and whether it is
  // the first (offset 0), which carries the transport header.
  bool fragment;
  bool first_fragment;
  uint32_t fragment_id;
  uint32_t ip_bytes;  // from the IP header's length fields
  // The transport payload as captured (TCP and UDP of a first or only
  // fragment), within the packet's bytes.
  const uint8_t* payload;
  uint32_t payload_size;
};

// The link types read (pcap's LINKTYPE_ numbers).
enum LinkType : int {
  kLinkNull = 0,
  kLinkEthernet = 1,
  kLinkPpp = 9,
  kLinkRawOld = 12,
  kLinkRaw = 101,
  kLinkCiscoHdlc = 104,
  kLinkLoop = 108,
  kLinkLinuxSll = 113,
  kLinkIpv4 = 228,
  kLinkIpv6 = 229,
  kLinkLinuxSll2 = 276,
};

// Decodes `size` captured bytes of a packet of `link_type` into *packet.
// Returns kNone when a flow can be made of it; otherwise the first fault,
// with *packet partly filled.
DecodeFault DecodePacket(int link_type, const uint8_t* data, size_t size, DecodedPacket* packet);

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_PACKET_DECODER_H_
