/*
 * Checks what DecodePacket and AppDecoder make of hand-built bytes. Frames from the capture
 * builder are cut, patched or wrapped in other headers, then run through one table that compares
 * the fault and, where there is none, the decoded fields. The second test skips the packet layers
 * and hands payloads straight to AppDecoder, comparing its values as text.
 */
#include "traffic/packet_decoder.h"

#include "traffic/app_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "traffic/capture_builder.h"

namespace vexmor {

namespace {

// The IPv4 packet of an Ethernet frame that TcpFrame or UdpFrame built.
std::string Ip(const std::string& frame) { return frame.substr(14); }

// Works on its own copy, so calls can be nested to patch several bytes while the source frame
// stays as it was; `at` must lie inside the string.
std::string WithByte(std::string bytes, size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// An IPv6 packet: `next` header, then `rest` (extension headers and
// transport), the payload length taken from it unless given.
std::string Ipv6(uint8_t next, const std::string& rest, int payload_length = -1) {
  const size_t length = payload_length < 0 ? rest.size() : static_cast<size_t>(payload_length);
  // Version 6 with traffic class and flow label zero, the length high byte first, and a hop limit
  // of 64.
  std::string packet = {'\x60',
                        0,
                        0,
                        0,
                        static_cast<char>(length >> 8),
                        static_cast<char>(length & 0xff),
                        static_cast<char>(next),
                        64};
  // The addresses ::1 and ::2 complete the fixed header: 8 + 16 + 16 = 40 bytes.
  packet += std::string(15, '\0') + '\x01' + std::string(15, '\0') + '\x02';
  return packet + rest;
}

// Rows that expect a fault can stop after it. A row with kNone must give protocol and ip_bytes,
// since both are compared even at their default of -1.
struct Case {
  const char* name;
  int link_type;
  std::string bytes;
  DecodeFault fault;
  int protocol = -1;  // -1: not checked
  int sport = -1;     // -1: no ports
  int ip_bytes = -1;
  int payload_size = 0;
};

TEST(PacketDecoderTest, LinkLayersHeadersAndFaults) {
  const std::string tcp = TcpFrame("10.0.0.1", 1234, "10.0.0.2", 80, kSyn);
  const std::string udp = UdpFrame("10.0.0.1", 53, "10.0.0.2", 999, "x");
  const std::string tcp_header = Ip(tcp).substr(20);
  // The tag goes in after the two 6-byte addresses, which moves the original type behind it.
  const std::string vlan = tcp.substr(0, 12) + std::string("\x81\x00\x00\x07", 4) + tcp.substr(12);
  // The cooked header is 16 bytes with the protocol in its last two; version 2 is 20 bytes with
  // the protocol in its first two.
  const std::string sll = std::string(14, '\0') + std::string("\x08\x00", 2) + Ip(udp);
  const std::string sll2 = std::string("\x08\x00", 2) + std::string(18, '\0') + Ip(udp);
  // A first fragment holding only 8 bytes of its TCP header, and a later one.
  std::string first = Ip(tcp).substr(0, 28);
  // Total length 28 is the 20-byte header plus 8 bytes of TCP, which still hold both ports; 0x20
  // sets the more-fragments flag at offset 0.
  first = WithByte(WithByte(WithByte(first, 3, 28), 6, 0x20), 7, 0);
  const std::string later = WithByte(WithByte(Ip(tcp), 6, 0), 7, 3);
  // Next header 0x2c announces a fragment header, which the "cut short" row leaves out. Its length
  // of 0 means 8 bytes.
  const std::string hop_by_hop = std::string("\x2c\x00", 2) + std::string(6, '\0');
  const std::string fragment_header = std::string("\x06\x00\x00\x01", 4) + std::string(4, '\x09');
  std::string optioned = Ip(tcp);  // four bytes of options, a total inside them
  optioned.insert(20, std::string("\x01\x01\x01\x00", 4));
  // Header length 6 means 24 bytes, so a total of 22 passes the 20-byte minimum yet ends inside
  // the options.
  optioned = WithByte(WithByte(WithByte(optioned, 0, 0x46), 2, 0), 3, 22);
  // The low bit of an entry's third byte marks the bottom of the stack: 0 in the first label, 1 in
  // the second.
  const std::string mpls = tcp.substr(0, 12) + std::string("\x88\x47\x00\x01\x00\x40", 6) +
                           std::string("\x00\x02\x01\x40", 4) + Ip(tcp);
  // The PPPoE length 0x2a is 42: two bytes of PPP protocol (0x0021, IPv4) and the 40-byte packet.
  const std::string pppoe =
      tcp.substr(0, 12) + std::string("\x88\x64\x11\x00\x00\x01\x00\x2a\x00\x21", 10) + Ip(tcp);
  // This header counts its length in 4-byte words less two: 4 gives (4 + 2) * 4 = 24 bytes, so the
  // row expects 40 + 24 + 20 = 84.
  const std::string authentication = std::string("\x06\x04", 2) + std::string(22, '\0');
  // A frame padded to Ethernet's 60-byte minimum: the trailer is no payload.
  const std::string padded = udp + std::string(60 - udp.size(), '\0');
  // Offsets count 8-byte units in 13 bits: 0x1000 is 32 KiB in.
  const std::string far_later = WithByte(WithByte(Ip(tcp), 6, 0x10), 7, 0);
  // A UDP row expects 20 + 8 + 1 = 29 IP bytes, also when the frame is padded to 60. The offloaded
  // segment has a total length of 0, so its 40 must come from the captured size.
  const Case cases[] = {
      {"mpls, bottom of stack on the second label", kLinkEthernet, mpls, DecodeFault::kNone, 6,
       1234, 40},
      {"pppoe session", kLinkEthernet, pppoe, DecodeFault::kNone, 6, 1234, 40},
      {"loopback in network order", kLinkLoop, std::string("\0\0\0\x02", 4) + Ip(tcp),
       DecodeFault::kNone, 6, 1234, 40},
      {"ipv6 authentication header", kLinkIpv6, Ipv6(51, authentication + tcp_header),
       DecodeFault::kNone, 6, 1234, 84},
      {"ip header length below 5", kLinkIpv4, WithByte(Ip(tcp), 0, 0x44), DecodeFault::kIpHeader},
      {"ip length inside its options", kLinkIpv4, optioned, DecodeFault::kIpLength},
      {"ethernet", kLinkEthernet, tcp, DecodeFault::kNone, 6, 1234, 40},
      {"vlan", kLinkEthernet, vlan, DecodeFault::kNone, 6, 1234, 40},
      {"linux cooked", kLinkLinuxSll, sll, DecodeFault::kNone, 17, 53, 29, 1},
      {"linux cooked v2", kLinkLinuxSll2, sll2, DecodeFault::kNone, 17, 53, 29, 1},
      {"raw", kLinkRaw, Ip(udp), DecodeFault::kNone, 17, 53, 29, 1},
      {"ethernet trailer after the ip length", kLinkEthernet, padded, DecodeFault::kNone, 17, 53,
       29, 1},
      {"offloaded segment", kLinkIpv4, WithByte(WithByte(Ip(tcp), 2, 0), 3, 0), DecodeFault::kNone,
       6, 1234, 40},
      {"version 6 under the IPv4 type", kLinkEthernet, WithByte(tcp, 14, '\x65'),
       DecodeFault::kIpHeader},
      {"first fragment, ports only", kLinkIpv4, first, DecodeFault::kNone, 6, 1234, 28},
      {"later fragment", kLinkIpv4, later, DecodeFault::kNone, 6, -1, 40},
      {"later fragment past 32 KiB", kLinkIpv4, far_later, DecodeFault::kNone, 6, -1, 40},
      {"ipv6 hop-by-hop and first fragment", kLinkIpv6,
       Ipv6(0, hop_by_hop + fragment_header + tcp_header), DecodeFault::kNone, 6, 1234, 76},
      {"ipv6 header loop cut short", kLinkIpv6, Ipv6(0, hop_by_hop), DecodeFault::kIpHeader},
      {"tcp header cut", kLinkIpv4, Ip(tcp).substr(0, 30), DecodeFault::kTransportHeader},
      {"tcp offset below 5", kLinkIpv4, WithByte(Ip(tcp), 32, '\x40'),
       DecodeFault::kTransportHeader},
      {"ip length below its header", kLinkIpv4, WithByte(Ip(tcp), 3, 10), DecodeFault::kIpLength},
      {"arp", kLinkEthernet, WithByte(tcp, 13, 0x06), DecodeFault::kNotIp},
      {"unknown link type", 147, tcp, DecodeFault::kLinkType},
      {"empty", kLinkEthernet, "", DecodeFault::kLinkHeader},
  };
  for (const Case& test : cases) {
    DecodedPacket packet;
    const DecodeFault fault =
        DecodePacket(test.link_type, reinterpret_cast<const uint8_t*>(test.bytes.data()),
                     test.bytes.size(), &packet);
    EXPECT_EQ(fault, test.fault) << test.name;
    if (fault != DecodeFault::kNone) continue;
    EXPECT_EQ(packet.protocol, test.protocol) << test.name;
    // A sport of -1 demands that no ports are reported, as for later fragments, whose bytes are
    // not the start of a TCP header.
    EXPECT_EQ(packet.has_ports, test.sport >= 0) << test.name;
    if (test.sport >= 0) {
      EXPECT_EQ(packet.sport, test.sport) << test.name;
    }
    EXPECT_EQ(static_cast<int>(packet.ip_bytes), test.ip_bytes) << test.name;
    EXPECT_EQ(static_cast<int>(packet.payload_size), test.payload_size) << test.name;
  }
}

}  // namespace

}  // namespace vexmor

namespace vexmor {

namespace {

// The names of a payload, as "<field index>=<value>" lines.
std::string AppValues(uint8_t protocol, uint16_t dport, const std::string& payload) {
  // A new decoder for each payload keeps one case from affecting the next. The source port is
  // fixed at 40000, so a choice by port can come only from dport.
  AppDecoder decoder;
  const size_t count = decoder.Decode(
      protocol, 40000, dport, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    const AppValue& value = decoder.values()[i];
    text += kAppFieldNames[static_cast<int>(value.field)].field;
    text += "=" + std::string(value.value) + ";";
  }
  return text;
}

// DNS over TCP only from a segment holding the whole message after its
// length; HTTP by content on any port; a TLS record too short for the
// handshake it announces yields nothing.
TEST(AppDecoderTest, WhatEachPayloadGives) {
  const std::string query = DnsMessage("example.org");
  const std::string length = {static_cast<char>(query.size() >> 8),
                              static_cast<char>(query.size() & 0xff)};
  // Announces 0x7f00 = 32512 bytes, far more than the query that follows.
  const std::string longer = {0x7f, 0x00};
  EXPECT_EQ(AppValues(6, 53, length + query), "qname=example.org;qtype=A;");
  EXPECT_EQ(AppValues(6, 53, longer + query), "");
  EXPECT_EQ(AppValues(17, 53, query), "qname=example.org;qtype=A;");
  EXPECT_EQ(AppValues(17, 54, query), "");
  // The header name is matched whatever its case, and the path yields no value.
  EXPECT_EQ(AppValues(6, 8080, "PROPFIND /x HTTP/1.1\r\nHOST: a.b\r\n\r\n"),
            "method=PROPFIND;host=a.b;");
  // The record length of 3 ends inside the 4-byte handshake header, which announces 0x40 = 64
  // bytes. Those 64 bytes do follow, so it is the record's length that counts, not the payload's.
  EXPECT_EQ(
      AppValues(6, 443,
                std::string("\x16\x03\x01\x00\x03\x01\x00\x00\x40", 9) + std::string(64, 'x')),
      "");
}

}  // namespace

}  // namespace vexmor
