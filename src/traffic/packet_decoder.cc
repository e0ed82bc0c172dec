#include "traffic/packet_decoder.h"

#include <algorithm>
#include <cstring>

namespace vexmor {

namespace {

constexpr uint16_t kEtherIpv4 = 0x0800;
constexpr uint16_t kEtherIpv6 = 0x86dd;
constexpr uint16_t kEtherVlan = 0x8100;
constexpr uint16_t kEtherQinQ = 0x88a8;
constexpr uint16_t kEtherQinQOld = 0x9100;
constexpr uint16_t kEtherMpls = 0x8847;
constexpr uint16_t kEtherMplsMulticast = 0x8848;
constexpr uint16_t kEtherPppoeSession = 0x8864;
constexpr uint16_t kPppIpv4 = 0x0021;
constexpr uint16_t kPppIpv6 = 0x0057;
constexpr uint16_t kPppMpls = 0x0281;
constexpr uint16_t kPppMplsMulticast = 0x0283;
// Nested tags and labels beyond these are taken as a malformed frame.
constexpr int kMaxVlanTags = 8;
constexpr int kMaxMplsLabels = 16;
constexpr int kMaxIpv6Headers = 16;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The bytes left to decode.
struct Bytes {
  const uint8_t* data;
  size_t size;
  bool Skip(size_t n) {
    if (n > size) return false;
    data += n;
    size -= n;
    return true;
  }
};

// An IP packet of `version` (what the link layer announced), whose header
// must say the same.
DecodeFault DecodeIp(Bytes bytes, int version, DecodedPacket* packet);

// An IP packet whose version its first nibble gives (raw IP, MPLS).
DecodeFault DecodeIpByVersion(Bytes bytes, DecodedPacket* packet) {
  if (bytes.size == 0) return DecodeFault::kIpHeader;
  const int version = bytes.data[0] >> 4;
  if (version != 4 && version != 6) return DecodeFault::kNotIp;
  return DecodeIp(bytes, version, packet);
}

DecodeFault DecodeMpls(Bytes bytes, DecodedPacket* packet) {
  for (int i = 0; i < kMaxMplsLabels; ++i) {
    if (bytes.size < 4) return DecodeFault::kLinkHeader;
    const bool bottom = (bytes.data[2] & 1) != 0;
    bytes.Skip(4);
    if (bottom) return DecodeIpByVersion(bytes, packet);
  }
  return DecodeFault::kLinkHeader;
}

DecodeFault DecodeEtherType(uint16_t type, Bytes bytes, DecodedPacket* packet);

// Cisco HDLC: an address and a control byte, then an Ethernet type.
DecodeFault DecodeCiscoHdlc(Bytes bytes, DecodedPacket* packet) {
  if (bytes.size < 4) return DecodeFault::kLinkHeader;
  const uint16_t type = Get16(bytes.data + 2);
  bytes.Skip(4);
  return DecodeEtherType(type, bytes, packet);
}

DecodeFault DecodePpp(Bytes bytes, DecodedPacket* packet) {
  // Cisco HDLC framing under the PPP link type, by its unicast or
  // multicast address byte.
  if (bytes.size >= 1 && (bytes.data[0] == 0x0f || bytes.data[0] == 0x8f))
    return DecodeCiscoHdlc(bytes, packet);
  // With or without the HDLC address and control bytes.
  if (bytes.size >= 2 && bytes.data[0] == 0xff && bytes.data[1] == 0x03) bytes.Skip(2);
  if (bytes.size < 2) return DecodeFault::kLinkHeader;
  const uint16_t protocol = Get16(bytes.data);
  bytes.Skip(2);
  if (protocol == kPppMpls || protocol == kPppMplsMulticast) return DecodeMpls(bytes, packet);
  if (protocol != kPppIpv4 && protocol != kPppIpv6) return DecodeFault::kNotIp;
  return DecodeIp(bytes, protocol == kPppIpv4 ? 4 : 6, packet);
}

// The payload of an Ethernet type (after the type field), VLAN tags,
// MPLS labels and PPPoE sessions taken off.
DecodeFault DecodeEtherType(uint16_t type, Bytes bytes, DecodedPacket* packet) {
  for (int tags = 0; type == kEtherVlan || type == kEtherQinQ || type == kEtherQinQOld; ++tags) {
    if (tags == kMaxVlanTags || bytes.size < 4) return DecodeFault::kLinkHeader;
    type = Get16(bytes.data + 2);
    bytes.Skip(4);
  }
  switch (type) {
    case kEtherIpv4:
      return DecodeIp(bytes, 4, packet);
    case kEtherIpv6:
      return DecodeIp(bytes, 6, packet);
    case kEtherMpls:
    case kEtherMplsMulticast:
      return DecodeMpls(bytes, packet);
    case kEtherPppoeSession:
      if (!bytes.Skip(6)) return DecodeFault::kLinkHeader;
      return DecodePpp(bytes, packet);
    default:
      return DecodeFault::kNotIp;
  }
}

DecodeFault DecodeEthernet(Bytes bytes, DecodedPacket* packet) {
  if (bytes.size < 14) return DecodeFault::kLinkHeader;
  const uint16_t type = Get16(bytes.data + 12);
  bytes.Skip(14);
  return DecodeEtherType(type, bytes, packet);  // an 802.3 length reads as not IP
}

// BSD's loopback header: the address family in the writer's byte order
// (null) or in network order (loop). 2 is IPv4; IPv6 has one number per
// system (24, 28, 30).
DecodeFault DecodeLoopback(Bytes bytes, DecodedPacket* packet) {
  if (bytes.size < 4) return DecodeFault::kLinkHeader;
  const uint8_t* p = bytes.data;
  const uint32_t family = p[0] != 0 ? p[0] : p[3];
  bytes.Skip(4);
  if (family != 2 && family != 24 && family != 28 && family != 30) return DecodeFault::kNotIp;
  return DecodeIp(bytes, family == 2 ? 4 : 6, packet);
}

}  // namespace

const char* DecodeFaultName(DecodeFault fault) {
  switch (fault) {
    case DecodeFault::kNone:
      return "decoded";
    case DecodeFault::kLinkType:
      return "unknown link type";
    case DecodeFault::kLinkHeader:
      return "bad link header";
    case DecodeFault::kNotIp:
      return "not IP";
    case DecodeFault::kIpHeader:
      return "bad IP header";
    case DecodeFault::kIpLength:
      return "bad IP length";
    case DecodeFault::kTransportHeader:
      return "bad transport header";
    case DecodeFault::kCount:
      break;
  }
  return "?";
}

DecodeFault DecodePacket(int link_type, const uint8_t* data, size_t size, DecodedPacket* packet) {
  std::memset(packet, 0, sizeof *packet);
  Bytes bytes{data, size};
  switch (link_type) {
    case kLinkEthernet:
      return DecodeEthernet(bytes, packet);
    case kLinkRaw:
    case kLinkRawOld:
      return DecodeIpByVersion(bytes, packet);
    case kLinkIpv4:
      return DecodeIp(bytes, 4, packet);
    case kLinkIpv6:
      return DecodeIp(bytes, 6, packet);
    case kLinkNull:
    case kLinkLoop:
      return DecodeLoopback(bytes, packet);
    case kLinkPpp:
      return DecodePpp(bytes, packet);
    case kLinkCiscoHdlc:
      return DecodeCiscoHdlc(bytes, packet);
    case kLinkLinuxSll:
      if (bytes.size < 16) return DecodeFault::kLinkHeader;
      return DecodeEtherType(Get16(bytes.data + 14), Bytes{data + 16, size - 16}, packet);
    case kLinkLinuxSll2:
      if (bytes.size < 20) return DecodeFault::kLinkHeader;
      return DecodeEtherType(Get16(bytes.data), Bytes{data + 20, size - 20}, packet);
    default:
      return DecodeFault::kLinkType;
  }
}

namespace {

DecodeFault DecodeTransport(Bytes bytes, DecodedPacket* packet);

DecodeFault DecodeIpv4(Bytes bytes, DecodedPacket* packet) {
  const uint8_t* h = bytes.data;
  if (bytes.size < 20) return DecodeFault::kIpHeader;
  const size_t header = static_cast<size_t>(h[0] & 0x0f) * 4;
  if (header < 20 || header > bytes.size) return DecodeFault::kIpHeader;
  // A total length of 0 is a segment offloaded to the network card (TSO),
  // captured before the card cut it: the captured bytes are its length.
  const size_t total = Get16(h + 2) != 0 ? Get16(h + 2) : bytes.size;
  if (total < header) return DecodeFault::kIpLength;
  packet->family = 4;
  packet->address_size = 4;
  packet->ip_bytes = static_cast<uint32_t>(total);
  packet->ttl = h[8];
  packet->protocol = h[9];
  std::memcpy(packet->src, h + 12, 4);
  std::memcpy(packet->dst, h + 16, 4);
  const uint16_t fragment = Get16(h + 6);
  const bool more = (fragment & 0x2000) != 0;
  const uint16_t offset = fragment & 0x1fff;
  packet->fragment = more || offset != 0;
  packet->first_fragment = offset == 0;
  packet->fragment_id = Get16(h + 4);
  // The transport ends where the IP length says, or at the capture's end.
  const size_t end = total < bytes.size ? total : bytes.size;
  if (offset != 0) return DecodeFault::kNone;
  return DecodeTransport(Bytes{h + header, end - header}, packet);
}

// A jumbogram's length (its payload length field 0): the jumbo payload
// option of the hop-by-hop header at `options`, or 0 when there is none.
uint32_t JumboLength(Bytes options) {
  if (options.size < 8) return 0;
  const size_t end = std::min(options.size, (static_cast<size_t>(options.data[1]) + 1) * 8);
  for (size_t at = 2; at < end;) {
    const uint8_t type = options.data[at];
    if (type == 0) {  // Pad1
      ++at;
      continue;
    }
    if (at + 2 > end) return 0;
    const size_t length = options.data[at + 1];
    if (type == 0xc2 && length == 4 && at + 6 <= end) return Get32(options.data + at + 2);
    at += 2 + length;
  }
  return 0;
}

DecodeFault DecodeIpv6(Bytes bytes, DecodedPacket* packet) {
  const uint8_t* h = bytes.data;
  if (bytes.size < 40) return DecodeFault::kIpHeader;
  uint32_t payload_length = Get16(h + 4);
  if (payload_length == 0 && h[6] == 0)
    payload_length = JumboLength(Bytes{h + 40, bytes.size - 40});
  packet->family = 6;
  packet->address_size = 16;
  packet->ip_bytes = 40 + payload_length;
  packet->ttl = h[7];
  std::memcpy(packet->src, h + 8, 16);
  std::memcpy(packet->dst, h + 24, 16);
  uint8_t next = h[6];
  const size_t whole = 40 + static_cast<size_t>(payload_length);
  const size_t end = whole < bytes.size ? whole : bytes.size;
  Bytes rest{h + 40, end - 40};
  for (int i = 0; i < kMaxIpv6Headers; ++i) {
    packet->protocol = next;
    switch (next) {
      case 0:     // hop-by-hop options
      case 43:    // routing
      case 60: {  // destination options
        if (rest.size < 8) return DecodeFault::kIpHeader;
        const size_t length = (static_cast<size_t>(rest.data[1]) + 1) * 8;
        next = rest.data[0];
        if (!rest.Skip(length)) return DecodeFault::kIpHeader;
        break;
      }
      case 51: {  // authentication header: its length counts 4-byte words
        if (rest.size < 8) return DecodeFault::kIpHeader;
        const size_t length = (static_cast<size_t>(rest.data[1]) + 2) * 4;
        next = rest.data[0];
        if (!rest.Skip(length)) return DecodeFault::kIpHeader;
        break;
      }
      case 44: {  // fragment
        if (rest.size < 8) return DecodeFault::kIpHeader;
        const uint16_t offset = Get16(rest.data + 2) >> 3;
        const bool more = (rest.data[3] & 1) != 0;
        next = rest.data[0];
        packet->fragment = more || offset != 0;
        packet->first_fragment = offset == 0;
        packet->fragment_id = Get32(rest.data + 4);
        rest.Skip(8);
        if (offset != 0) {
          packet->protocol = next;
          return DecodeFault::kNone;
        }
        break;
      }
      default:
        return DecodeTransport(rest, packet);
    }
  }
  return DecodeFault::kIpHeader;
}

DecodeFault DecodeIp(Bytes bytes, int version, DecodedPacket* packet) {
  if (bytes.size == 0 || bytes.data[0] >> 4 != version) return DecodeFault::kIpHeader;
  return version == 4 ? DecodeIpv4(bytes, packet) : DecodeIpv6(bytes, packet);
}

// A transport header within `bytes` (what the IP length leaves, as
// captured). A protocol without ports makes a flow of addresses alone.
DecodeFault DecodeTransport(Bytes bytes, DecodedPacket* packet) {
  const uint8_t* t = bytes.data;
  // A first fragment too short for the whole header still gives the ports
  // of every fragment of its datagram.
  const bool ported = packet->protocol == 6 || packet->protocol == 17;
  if (ported && packet->fragment && bytes.size >= 4 &&
      bytes.size < (packet->protocol == 6 ? 20u : 8u)) {
    packet->sport = Get16(t);
    packet->dport = Get16(t + 2);
    packet->has_ports = true;
    return DecodeFault::kNone;
  }
  switch (packet->protocol) {
    case 6: {
      if (bytes.size < 20) return DecodeFault::kTransportHeader;
      const size_t header = static_cast<size_t>(t[12] >> 4) * 4;
      if (header < 20) return DecodeFault::kTransportHeader;
      packet->sport = Get16(t);
      packet->dport = Get16(t + 2);
      packet->tcp_flags = t[13];
      // Options cut by the capture's snapshot length (a SYN under tcpdump's
      // old 68 bytes) leave the ports and flags whole, and no payload.
      if (header > bytes.size) break;
      packet->payload = t + header;
      packet->payload_size = static_cast<uint32_t>(bytes.size - header);
      break;
    }
    case 17:
      if (bytes.size < 8) return DecodeFault::kTransportHeader;
      packet->sport = Get16(t);
      packet->dport = Get16(t + 2);
      packet->payload = t + 8;
      packet->payload_size = static_cast<uint32_t>(bytes.size - 8);
      break;
    case 1:
    case 58:
      if (bytes.size < 2) return DecodeFault::kTransportHeader;
      packet->sport = t[0];
      packet->dport = t[1];
      break;
    default:
      return DecodeFault::kNone;
  }
  packet->has_ports = true;
  return DecodeFault::kNone;
}

}  // namespace

}  // namespace vexmor
