// Small packet captures written by the tests: Ethernet frames of IPv4 TCP
// and UDP packets (with DNS and HTTP payloads), as pcap or pcapng bytes.
#ifndef VEXMOR_TESTS_TRAFFIC_CAPTURE_BUILDER_H_
#define VEXMOR_TESTS_TRAFFIC_CAPTURE_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vexmor {

constexpr uint8_t kSyn = 0x02, kAck = 0x10, kFin = 0x01, kRst = 0x04, kPsh = 0x08;

struct TestPacket {
  int64_t time_us;
  std::string frame;  // from the link layer on
  int link_type = 1;
};

// An Ethernet frame holding IPv4 from `src` to `dst` ("10.0.0.1").
std::string TcpFrame(const std::string& src, uint16_t sport, const std::string& dst, uint16_t dport,
                     uint8_t flags, const std::string& payload = "", uint8_t ttl = 64);
std::string UdpFrame(const std::string& src, uint16_t sport, const std::string& dst, uint16_t dport,
                     const std::string& payload, uint8_t ttl = 64);
// A DNS message with one question `name` of type A; a response when
// `rcode` >= 0.
std::string DnsMessage(const std::string& name, int rcode = -1);

// A pcap file (microsecond stamps, link type of the first packet).
std::string PcapFile(const std::vector<TestPacket>& packets, uint32_t snap_length = 65535);
struct PcapngLayout {
  bool big_endian = false;
  std::string interface_options;  // each interface's option bytes, without the end of options
};
// A pcapng file with one interface per distinct link type and snapshot
// length (`snap_lengths[i]` for packet i's interface), in order first used.
std::string PcapngFile(const std::vector<TestPacket>& packets,
                       const std::vector<uint32_t>& snap_lengths, const PcapngLayout& layout = {});
// One little-endian pcapng block of `type` around `body`, padded to 4 bytes.
std::string PcapngBlock(uint32_t type, const std::string& body);

}  // namespace vexmor

#endif  // VEXMOR_TESTS_TRAFFIC_CAPTURE_BUILDER_H_
