// The catalogue of the generated captures: field ids are positions + 1
// (the Packet fields that command c adds follow as 31 to 34).
#ifndef VEXMOR_BENCH_CAPTURE_FIELDS_H_
#define VEXMOR_BENCH_CAPTURE_FIELDS_H_

namespace vexmor {

// Ties each field position to its protocol and field name, so that a FieldIndex enumerator is the
// subscript of its own row in kFields and, plus one, the id that bench_data stores.
struct Field {
  const char* protocol;
  const char* field;
};

// Must keep the order of kFields: kIpSrc is 3, so kFields[3] has to be IP src, stored under id 4.
// kFieldCount stays last to equal the number of entries.
enum FieldIndex {
  kEthernetSrc, kEthernetDst, kEthernetType, kIpSrc, kIpDst, kIpProto, kIpTtl, kIpLen,
  kIpFlags, kTcpSport, kTcpDport, kTcpFlags, kTcpWin, kUdpSport, kUdpDport, kUdpLen,
  kDnsQname, kDnsQtype, kDnsRcode, kHttpHost, kHttpMethod, kHttpUri, kHttpStatus,
  kHttpContentType, kHttpUserAgent, kIcmpType, kIcmpCode, kIcmpId, kEthernetVlan, kIpTos,
  kFieldCount
};

// A missing row still compiles but leaves null pointers at the end, which bench_data would turn
// into strings.
inline constexpr Field kFields[kFieldCount] = {
    {"Ethernet", "src"},  {"Ethernet", "dst"},    {"Ethernet", "type"},
    {"IP", "src"},        {"IP", "dst"},          {"IP", "proto"},
    {"IP", "ttl"},        {"IP", "len"},          {"IP", "flags"},
    {"TCP", "sport"},     {"TCP", "dport"},       {"TCP", "flags"},
    {"TCP", "win"},       {"UDP", "sport"},       {"UDP", "dport"},
    {"UDP", "len"},       {"DNS", "qname"},       {"DNS", "qtype"},
    {"DNS", "rcode"},     {"HTTP", "host"},       {"HTTP", "method"},
    {"HTTP", "uri"},      {"HTTP", "status"},     {"HTTP", "content_type"},
    {"HTTP", "user_agent"}, {"ICMP", "type"},     {"ICMP", "code"},
    {"ICMP", "id"},       {"Ethernet", "vlan"},   {"IP", "tos"},
};

}  // namespace vexmor

#endif  // VEXMOR_BENCH_CAPTURE_FIELDS_H_
