/*
 * Builds captures in memory as byte strings, from the inside out: a payload gets a TCP or UDP
 * header, then IPv4 and Ethernet headers, and the finished frames are wrapped in pcap or pcapng
 * records. Numbers inside frames are big-endian, as on the wire, while the file formats around
 * them use their own order: little-endian for pcap, either one for pcapng. Checksums stay zero, so
 * the frames suit readers that do not verify them.
 */
#include "traffic/capture_builder.h"

#include <arpa/inet.h>

#include <cstring>
#include <map>
#include <utility>

namespace vexmor {

namespace {

void Put16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v >> 8));
  out->push_back(static_cast<char>(v & 0xff));
}

// Callers name T to fix the field's width, since a bare literal would be written as a four-byte
// int. As uint32_t, 0xa1b2c3d4 becomes d4 c3 b2 a1.
template <typename T>
void PutLittle(std::string* out, T v) {
  for (size_t i = 0; i < sizeof v; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Both addresses must be valid dotted IPv4 text, and `transport` at most 65515 bytes, so that the
// 16-bit total length holds it with the header.
std::string Ipv4Frame(const std::string& src, const std::string& dst, uint8_t protocol,
                      const std::string& transport, uint8_t ttl) {
  std::string frame(12, '\x02');
  Put16(&frame, 0x0800);
  // Version 4 and a header of 5 words of 4 bytes, the 20 added to the total length below. That
  // length leaves out the 14 Ethernet bytes.
  frame += '\x45';
  frame += '\0';
  Put16(&frame, static_cast<uint16_t>(20 + transport.size()));
  Put16(&frame, 1);       // identification
  Put16(&frame, 0x4000);  // don't fragment
  frame += static_cast<char>(ttl);
  frame += static_cast<char>(protocol);
  Put16(&frame, 0);  // checksum: not checked
  in_addr address;
  inet_pton(AF_INET, src.c_str(), &address);
  frame.append(reinterpret_cast<const char*>(&address), 4);
  inet_pton(AF_INET, dst.c_str(), &address);
  frame.append(reinterpret_cast<const char*>(&address), 4);
  return frame + transport;
}

}  // namespace

std::string TcpFrame(const std::string& src, uint16_t sport, const std::string& dst, uint16_t dport,
                     uint8_t flags, const std::string& payload, uint8_t ttl) {
  std::string tcp;
  Put16(&tcp, sport);
  Put16(&tcp, dport);
  tcp.append(8, '\0');  // sequence and acknowledgement numbers
  // A data offset of 5 words: the header is 20 bytes without options, and the payload follows
  // directly.
  tcp += '\x50';
  tcp += static_cast<char>(flags);
  Put16(&tcp, 65535);
  tcp.append(4, '\0');
  return Ipv4Frame(src, dst, 6, tcp + payload, ttl);
}

std::string UdpFrame(const std::string& src, uint16_t sport, const std::string& dst, uint16_t dport,
                     const std::string& payload, uint8_t ttl) {
  std::string udp;
  Put16(&udp, sport);
  Put16(&udp, dport);
  // The UDP length counts its own 8-byte header. The zero checksum after it means "none computed"
  // in IPv4.
  Put16(&udp, static_cast<uint16_t>(8 + payload.size()));
  Put16(&udp, 0);
  return Ipv4Frame(src, dst, 17, udp + payload, ttl);
}

std::string DnsMessage(const std::string& name, int rcode) {
  std::string message;
  Put16(&message, 0x1234);
  // The high bit marks a response; the low bit, recursion desired, is set both ways. The next byte
  // holds `rcode` in its low four bits, so it must not exceed 15.
  message += rcode >= 0 ? '\x81' : '\x01';
  message += static_cast<char>(rcode >= 0 ? 0x80 | rcode : 0);
  Put16(&message, 1);
  // No answer, authority or additional records, even in a response.
  message.append(6, '\0');
  size_t start = 0;
  // Writes each label after its length: "a.bc" gives 1 a 2 bc, then the closing zero. `name` must
  // not be empty or end in a dot, as either adds a second zero byte.
  while (start <= name.size()) {
    size_t dot = name.find('.', start);
    if (dot == std::string::npos) dot = name.size();
    message += static_cast<char>(dot - start);
    message += name.substr(start, dot - start);
    start = dot + 1;
  }
  message += '\0';
  Put16(&message, 1);
  Put16(&message, 1);
  return message;
}

std::string PcapFile(const std::vector<TestPacket>& packets, uint32_t snap_length) {
  std::string out;
  PutLittle<uint32_t>(&out, 0xa1b2c3d4);
  PutLittle<uint16_t>(&out, 2);
  PutLittle<uint16_t>(&out, 4);
  PutLittle<uint32_t>(&out, 0);
  PutLittle<uint32_t>(&out, 0);
  PutLittle<uint32_t>(&out, snap_length);
  PutLittle<uint32_t>(&out, packets.empty() ? 1 : packets[0].link_type);
  for (const TestPacket& packet : packets) {
    PutLittle<uint32_t>(&out, static_cast<uint32_t>(packet.time_us / 1000000));
    PutLittle<uint32_t>(&out, static_cast<uint32_t>(packet.time_us % 1000000));
    // A frame longer than the snapshot length is cut, but its full length is still recorded: 100
    // of 1514 bytes gives 100 and 1514.
    const uint32_t captured = std::min<uint32_t>(snap_length, packet.frame.size());
    PutLittle<uint32_t>(&out, captured);
    PutLittle<uint32_t>(&out, static_cast<uint32_t>(packet.frame.size()));
    out += packet.frame.substr(0, captured);
  }
  return out;
}

namespace {

// A pcapng file's numbers, in its byte order.
class PcapngWriter {
 public:
  explicit PcapngWriter(bool big_endian) : big_endian_(big_endian) {}
  template <typename T>
  void Put(std::string* out, T v) const {
    for (size_t i = 0; i < sizeof v; ++i) {
      const size_t shift = 8 * (big_endian_ ? sizeof v - 1 - i : i);
      out->push_back(static_cast<char>((v >> shift) & 0xff));
    }
  }
  void Block(std::string* out, uint32_t type, const std::string& body) const {
    std::string padded = body;
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays. The total counts the padding and 12
    // bytes for the type and both copies of the length, so a 5-byte body gives 20.
    padded.resize((body.size() + 3) & ~size_t{3}, '\0');
    const uint32_t total = static_cast<uint32_t>(12 + padded.size());
    Put<uint32_t>(out, type);
    Put<uint32_t>(out, total);
    *out += padded;
    Put<uint32_t>(out, total);
  }

 private:
  bool big_endian_;
};

}  // namespace

std::string PcapngBlock(uint32_t type, const std::string& body) {
  std::string out;
  PcapngWriter(false).Block(&out, type, body);
  return out;
}

std::string PcapngFile(const std::vector<TestPacket>& packets,
                       const std::vector<uint32_t>& snap_lengths, const PcapngLayout& layout) {
  const PcapngWriter writer(layout.big_endian);
  std::string out;
  std::string section;
  // Readers learn the section's byte order from this number. The block type 0x0a0d0d0a reads the
  // same in either order.
  writer.Put<uint32_t>(&section, 0x1a2b3c4d);
  writer.Put<uint16_t>(&section, 1);
  writer.Put<uint16_t>(&section, 0);
  // All ones means that the section's length is not given.
  writer.Put<uint64_t>(&section, ~uint64_t{0});
  writer.Block(&out, 0x0a0d0d0a, section);
  std::map<std::pair<int, uint32_t>, uint32_t> interfaces;
  for (size_t i = 0; i < packets.size(); ++i) {
    const TestPacket& packet = packets[i];
    const auto key = std::make_pair(packet.link_type, snap_lengths[i]);
    auto found = interfaces.find(key);
    if (found == interfaces.end()) {
      std::string description;
      writer.Put<uint16_t>(&description, static_cast<uint16_t>(packet.link_type));
      writer.Put<uint16_t>(&description, 0);
      writer.Put<uint32_t>(&description, snap_lengths[i]);
      if (!layout.interface_options.empty())
        description += layout.interface_options + std::string(4, '\0');
      writer.Block(&out, 1, description);
      // The size is taken before the insertion, so interfaces are numbered from 0 in the order of
      // their blocks, as packet blocks refer to them.
      found = interfaces.emplace(key, static_cast<uint32_t>(interfaces.size())).first;
    }
    const uint32_t captured = std::min<uint32_t>(snap_lengths[i], packet.frame.size());
    std::string enhanced;
    writer.Put<uint32_t>(&enhanced, found->second);
    // The 64-bit time goes high half first in either byte order. It counts microseconds, the
    // default unit unless an interface option sets another.
    writer.Put<uint32_t>(&enhanced, static_cast<uint32_t>(packet.time_us >> 32));
    writer.Put<uint32_t>(&enhanced, static_cast<uint32_t>(packet.time_us & 0xffffffff));
    writer.Put<uint32_t>(&enhanced, captured);
    writer.Put<uint32_t>(&enhanced, static_cast<uint32_t>(packet.frame.size()));
    enhanced += packet.frame.substr(0, captured);
    writer.Block(&out, 6, enhanced);
  }
  return out;
}

}  // namespace vexmor
