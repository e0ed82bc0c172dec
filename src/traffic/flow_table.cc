/*
 * Groups decoded packets into two-way flows and hands each finished flow to the sink as a record.
 * Add drives it: it ends idle flows when the clock moves forward, resolves fragment ports, builds
 * one key for both directions, finds or inserts the flow, updates it and moves it to the tail of
 * its idle list. Flows are passed around as indices into flows_, shared by slots_, the lists and
 * free_. End is the one way out and runs unlink, emit, erase in that order. Flush must follow the
 * last packet, since no destructor hands over open flows.
 */
#include "traffic/flow_table.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "traffic/size_bins.h"

namespace vexmor {

namespace {

constexpr int64_t kMicros = 1000000;
constexpr int64_t kTcpLingerUs = 5 * kMicros;
// Fixed size, so fragment memory never grows: a new first fragment that lands on a taken slot
// replaces what was there.
constexpr size_t kFragmentSlots = 4096;
constexpr uint8_t kFin = 0x01, kSyn = 0x02, kRst = 0x04, kAck = 0x10;

// The field ids, by position in kFixedFields and then the application
// fields.
enum FixedField {
  kIpSrc,
  kIpDst,
  kIpProto,
  kIpTtl,
  kTcpSport,
  kTcpDport,
  kTcpFlags,
  kTcpState,
  kUdpSport,
  kUdpDport,
  kIcmpType,
  kIcmpCode,
  kFlowPackets,
  kFlowBytes,
  kFlowDuration,
  kFixedCount,
};
constexpr AppFieldName kFixedFields[kFixedCount] = {
    {"IP", "src"},       {"IP", "dst"},     {"IP", "proto"},      {"IP", "ttl"},
    {"TCP", "sport"},    {"TCP", "dport"},  {"TCP", "flags"},     {"TCP", "state"},
    {"UDP", "sport"},    {"UDP", "dport"},  {"ICMP", "type"},     {"ICMP", "code"},
    {"Flow", "packets"}, {"Flow", "bytes"}, {"Flow", "duration"},
};

// 32-bit FNV-1a, then the high bits folded into the low ones, because the callers pick a slot from
// the low bits of the hash.
uint32_t HashBytes(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
  return h ^ (h >> 15);
}

// The request type that a reply type answers, so that both make one flow.
uint8_t IcmpRequestType(uint8_t protocol, uint8_t type) {
  if (protocol == 58) return type == 129 ? 128 : type;
  switch (type) {
    case 0:
      return 8;
    case 14:
      return 13;
    case 16:
      return 15;
    case 18:
      return 17;
    default:
      return type;
  }
}

// TCP flags in a fixed order of letters.
void FlagText(uint8_t flags, char* text) {
  static const char kLetters[] = "FSRPAUEC";
  for (int bit = 0; bit < 8; ++bit)
    if (flags & (1 << bit)) *text++ = kLetters[bit];
  *text = '\0';
}

// How the connection went, from what each side sent.
const char* TcpState(uint8_t orig, uint8_t resp, bool orig_syn, bool resp_synack,
                     int rst_first_by_orig) {
  const bool orig_rst = orig & kRst, resp_rst = resp & kRst;
  const bool orig_fin = orig & kFin, resp_fin = resp & kFin;
  if (orig_syn && !resp_synack) {
    if (resp_rst) return "REJ";
    if (orig_rst) return "RSTOS0";
    if (orig_fin) return "SH";
    return "S0";
  }
  if (!orig_syn && resp_synack) {
    if (resp_rst) return "RSTRH";
    if (resp_fin) return "SHR";
    return "OTH";
  }
  if (!orig_syn) return "OTH";
  // Resets are tested before FINs, so a connection with FINs both ways and then an RST is RSTO or
  // RSTR, not SF. When both sides reset, the first one decides.
  if (orig_rst || resp_rst) return rst_first_by_orig ? "RSTO" : "RSTR";
  if (orig_fin && resp_fin) return "SF";
  if (orig_fin) return "S2";
  if (resp_fin) return "S3";
  return "S1";
}

}  // namespace

// The probing code masks hashes with slots_.size() - 1, so the slot count has to be a power of
// two: 1024 here, doubled by Grow. ids_ has 32 places and the fixed fields take 15, which leaves
// 17 for application fields.
FlowTable::FlowTable(const FlowTimeouts& timeouts, FlowSink* sink)
    : timeouts_(timeouts), sink_(sink), slots_(1024, -1), fragments_(kFragmentSlots) {
  assert(sink != nullptr);
  for (int i = 0; i < kFixedCount; ++i)
    ids_[i] = sink->Field(kFixedFields[i].protocol, kFixedFields[i].field);
  for (int i = 0; i < static_cast<int>(AppField::kCount); ++i)
    ids_[kFixedCount + i] = sink->Field(kAppFieldNames[i].protocol, kAppFieldNames[i].field);
  std::fill(head_, head_ + kLists, -1);
  std::fill(tail_, tail_ + kLists, -1);
}

// A fragment after the first takes the ports its first fragment carried
// (none when that was not seen).
bool FlowTable::Ports(const DecodedPacket& packet, uint16_t* sport, uint16_t* dport) {
  *sport = packet.sport;
  *dport = packet.dport;
  if (!packet.fragment || (packet.first_fragment && !packet.has_ports)) return packet.has_ports;
  Fragment probe{};
  probe.id = packet.fragment_id;
  probe.family = packet.family;
  probe.protocol = packet.protocol;
  std::memcpy(probe.src, packet.src, 16);
  std::memcpy(probe.dst, packet.dst, 16);
  // Hashes source and destination in one run of 32 bytes, which relies on dst following src
  // directly in Fragment. The direction is kept, as the fragments of one datagram share it.
  const uint32_t hash = HashBytes(probe.src, 32) ^ packet.fragment_id * 2654435761u;
  Fragment& slot = fragments_[hash % kFragmentSlots];
  if (packet.first_fragment) {
    slot = probe;
    slot.used = true;
    slot.sport = packet.sport;
    slot.dport = packet.dport;
    return true;
  }
  if (slot.used && slot.id == probe.id && slot.family == probe.family &&
      slot.protocol == probe.protocol && std::memcmp(slot.src, probe.src, 32) == 0) {
    *sport = slot.sport;
    *dport = slot.dport;
    return true;
  }
  return false;
}

// Builds the same key for both directions by putting the lower address, or on equal addresses the
// lower port, at position 0; *side is the position of the sender. With address A below B, a packet
// from B port 80 to A port 5000 is swapped: address[0] is A, port[0] is 5000 and side is 1. The
// reply gives the same key with side 0.
void FlowTable::MakeKey(const DecodedPacket& packet, Key* key, int* side) const {
  // Find and HashBytes work on the raw bytes of the key, so the unused byte must be zero or equal
  // keys would not match.
  std::memset(key, 0, sizeof *key);
  key->family = packet.family;
  key->protocol = packet.protocol;
  key->ported = packet.has_ports;
  const bool icmp = packet.protocol == 1 || packet.protocol == 58;
  uint16_t sport = packet.sport, dport = packet.dport;
  if (icmp && packet.has_ports) sport = IcmpRequestType(packet.protocol, packet.sport);
  const int order = std::memcmp(packet.src, packet.dst, 16);
  // ICMP's pair is not per endpoint: only the addresses are ordered.
  const bool swap = order > 0 || (order == 0 && !icmp && sport > dport);
  *side = swap ? 1 : 0;
  std::memcpy(key->address[0], swap ? packet.dst : packet.src, 16);
  std::memcpy(key->address[1], swap ? packet.src : packet.dst, 16);
  key->port[0] = icmp || !swap ? sport : dport;
  key->port[1] = icmp || !swap ? dport : sport;
}

// Walks the slots from the hash's home until the key or an empty slot turns up. It ends because
// Insert keeps at least half the slots empty.
int32_t FlowTable::Find(const Key& key, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const int32_t index = slots_[i];
    if (index < 0) return -1;
    const Flow& flow = flows_[static_cast<size_t>(index)];
    if (flow.hash == hash && std::memcmp(&flow.key, &key, sizeof key) == 0) return index;
  }
}

void FlowTable::Grow() {
  std::vector<int32_t> old(slots_.size() * 2, -1);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (int32_t index : old) {
    if (index < 0) continue;
    size_t i = flows_[static_cast<size_t>(index)].hash & mask;
    while (slots_[i] >= 0) i = (i + 1) & mask;
    slots_[i] = index;
  }
}

// The key must be absent, as no duplicate is looked for here. The call may grow flows_, so
// references to flows taken before it can dangle.
int32_t FlowTable::Insert(const Key& key, uint32_t hash, int64_t time_us) {
  // Grows before the probe, for 1024 slots at the 513th live flow: 513 * 2 > 1024.
  if ((live_ + 1) * 2 > slots_.size()) Grow();
  int32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<int32_t>(flows_.size());
    flows_.emplace_back();
  }
  Flow& flow = flows_[static_cast<size_t>(index)];
  flow.key = key;
  flow.hash = hash;
  flow.in_use = true;
  flow.first_us = flow.last_us = time_us;
  flow.bytes = flow.packets = 0;
  flow.flags[0] = flow.flags[1] = 0;
  flow.seen[0] = flow.seen[1] = false;
  flow.first_side = flow.syn_side = flow.synack_side = flow.first_rst_side = -1;
  flow.values.clear();
  flow.entries.clear();
  flow.list = kLists;
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i] >= 0) i = (i + 1) & mask;
  slots_[i] = index;
  ++live_;
  return index;
}

// Removes the slot of flow `index` by shifting back the probes after it.
void FlowTable::Erase(int32_t index) {
  const size_t mask = slots_.size() - 1;
  size_t i = flows_[static_cast<size_t>(index)].hash & mask;
  while (slots_[i] != index) i = (i + 1) & mask;
  // Example with 8 slots: A (home 3) in 3, B (home 3) in 4, C (home 5) in 5. Erasing A moves B to
  // 3 and the hole to 4; C stays, being at its home. A plain hole left at 3 would stop Find before
  // it reached B.
  for (size_t j = (i + 1) & mask; slots_[j] >= 0; j = (j + 1) & mask) {
    const size_t home = flows_[static_cast<size_t>(slots_[j])].hash & mask;
    // Move slot j into the hole at i unless its home lies in (i, j].
    const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = -1;
  Flow& flow = flows_[static_cast<size_t>(index)];
  flow.in_use = false;
  free_.push_back(index);
  --live_;
}

void FlowTable::Link(int32_t index, uint8_t list) {
  Flow& flow = flows_[static_cast<size_t>(index)];
  flow.list = list;
  flow.prev = tail_[list];
  flow.next = -1;
  if (tail_[list] >= 0)
    flows_[static_cast<size_t>(tail_[list])].next = index;
  else
    head_[list] = index;
  tail_[list] = index;
}

void FlowTable::Unlink(int32_t index) {
  Flow& flow = flows_[static_cast<size_t>(index)];
  // A flow fresh from Insert is in no list, and its prev and next are not set yet.
  if (flow.list == kLists) return;
  if (flow.prev >= 0)
    flows_[static_cast<size_t>(flow.prev)].next = flow.next;
  else
    head_[flow.list] = flow.next;
  if (flow.next >= 0)
    flows_[static_cast<size_t>(flow.next)].prev = flow.prev;
  else
    tail_[flow.list] = flow.prev;
  flow.list = kLists;
}

// Emit reads the flow, so it runs before Erase frees the index for reuse. The flow is erased even
// when the sink fails, so it is not handed over twice.
Status FlowTable::End(int32_t index) {
  Unlink(index);
  const Status status = Emit(flows_[static_cast<size_t>(index)]);
  Erase(index);
  return status;
}

// Closing flows use the fixed 5 s linger whatever tcp_s says, so they end by idling even where the
// TCP timeout is 0.
int64_t FlowTable::IdleUs(uint8_t list) const {
  return list == kTcpList     ? timeouts_.tcp_s * kMicros
         : list == kOtherList ? timeouts_.other_s * kMicros
                              : kTcpLingerUs;
}

// Each list is in the order of last packets, so its idle flows lead it
// (while time goes forward: Add checks the flow a packet finds too).
Status FlowTable::Expire(int64_t now_us) {
  for (uint8_t list = 0; list < kLists; ++list) {
    const int64_t idle = IdleUs(list);
    if (idle <= 0) continue;
    // End unlinks the head, so each turn looks at the next flow in line. The comparison is strict:
    // with 300 s, a flow last seen at second 10 survives second 310 and ends at a later stamp.
    while (head_[list] >= 0 && now_us - flows_[static_cast<size_t>(head_[list])].last_us > idle)
      VEXMOR_RETURN_IF_ERROR(End(head_[list]));
  }
  return Status();
}

Status FlowTable::Add(int64_t time_us, const DecodedPacket& packet) {
  // A packet stamped earlier than the latest one does not turn the clock back and expires nothing.
  if (time_us > now_us_) {
    now_us_ = time_us;
    VEXMOR_RETURN_IF_ERROR(Expire(now_us_));
  }
  DecodedPacket ported = packet;
  ported.has_ports = Ports(packet, &ported.sport, &ported.dport);
  Key key;
  int side;
  MakeKey(ported, &key, &side);
  const uint32_t hash = HashBytes(&key, sizeof key);
  int32_t index = Find(key, hash);
  if (index >= 0) {
    const Flow& flow = flows_[static_cast<size_t>(index)];
    const bool new_syn = packet.protocol == 6 && (packet.tcp_flags & (kSyn | kAck)) == kSyn;
    // A flow that stamps out of order kept in the table past its idle
    // timeout ends here.
    const int64_t idle = IdleUs(flow.list);
    const bool restarts =
        (flow.list == kClosingList && new_syn) || (idle > 0 && time_us - flow.last_us > idle) ||
        (timeouts_.active_s > 0 && time_us - flow.first_us >= timeouts_.active_s * kMicros);
    if (restarts) {
      VEXMOR_RETURN_IF_ERROR(End(index));
      index = -1;
    }
  }
  if (index < 0) index = Insert(key, hash, time_us);
  // Taken only now, as Insert may have moved flows_.
  Flow* flow = &flows_[static_cast<size_t>(index)];
  Update(flow, side, time_us, ported);
  // Flags only accumulate, so a flow once closing stays so, and later packets restart its linger.
  const bool closing = flow->key.protocol == 6 && (((flow->flags[0] & flow->flags[1]) & kFin) ||
                                                   ((flow->flags[0] | flow->flags[1]) & kRst));
  // Relinking at the tail on each packet is what keeps the list in last-packet order for Expire.
  Unlink(index);
  Link(index, closing ? kClosingList : flow->key.protocol == 6 ? kTcpList : kOtherList);
  return Status();
}

void FlowTable::Update(Flow* flow, int side, int64_t time_us, const DecodedPacket& packet) {
  if (flow->first_side < 0) flow->first_side = static_cast<int8_t>(side);
  if (!flow->seen[side]) {
    flow->seen[side] = true;
    flow->ttl[side] = packet.ttl;
  }
  flow->first_us = std::min(flow->first_us, time_us);
  flow->last_us = std::max(flow->last_us, time_us);
  flow->bytes += packet.ip_bytes;
  flow->packets += 1;
  const bool icmp = packet.protocol == 1 || packet.protocol == 58;
  // For ICMP, sport and dport carry type and code. MakeKey changed only its own copy of the type,
  // so an echo and its reply in one flow record both 8 and 0.
  if (icmp && packet.has_ports) {
    char number[8];
    std::snprintf(number, sizeof number, "%u", packet.sport);
    AddValue(flow, ids_[kIcmpType], number);
    std::snprintf(number, sizeof number, "%u", packet.dport);
    AddValue(flow, ids_[kIcmpCode], number);
  }
  if (packet.protocol == 6 && packet.has_ports) {
    const uint8_t flags = packet.tcp_flags;
    if ((flags & (kSyn | kAck)) == kSyn && flow->syn_side < 0)
      flow->syn_side = static_cast<int8_t>(side);
    if ((flags & (kSyn | kAck)) == (kSyn | kAck) && flow->synack_side < 0)
      flow->synack_side = static_cast<int8_t>(side);
    if ((flags & kRst) && flow->first_rst_side < 0)
      flow->first_rst_side = static_cast<int8_t>(side);
    flow->flags[side] |= flags;
  }
  if (packet.payload_size == 0 || (packet.protocol != 6 && packet.protocol != 17)) return;
  const size_t count =
      app_.Decode(packet.protocol, packet.sport, packet.dport, packet.payload, packet.payload_size);
  for (size_t i = 0; i < count; ++i)
    AddValue(flow, ids_[kFixedCount + static_cast<int>(app_.values()[i].field)],
             app_.values()[i].value);
}

// Keeps a value once per field. Entries hold offsets rather than views, since appending may move
// the bytes of values. The 257th distinct value of a field is dropped, and counts again each time
// it recurs.
void FlowTable::AddValue(Flow* flow, FieldId field, std::string_view value) {
  int same_field = 0;
  for (const Entry& entry : flow->entries) {
    if (entry.field != field) continue;
    if (std::string_view(flow->values).substr(entry.offset, entry.size) == value) return;
    ++same_field;
  }
  if (same_field == kMaxValuesPerField) {
    ++dropped_values_;
    return;
  }
  flow->entries.push_back(Entry{field, static_cast<uint32_t>(flow->values.size()),
                                static_cast<uint32_t>(value.size())});
  flow->values.append(value);
}

Status FlowTable::Emit(const Flow& flow) {
  // The initiator's side.
  int orig = flow.first_side;
  // Sides are 0 and 1, so 1 - side is the peer: a first SYN-ACK from side 1 without a SYN makes
  // side 0 the initiator. The first Update sets first_side, so orig is never -1 here.
  if (flow.syn_side >= 0)
    orig = flow.syn_side;
  else if (flow.synack_side >= 0)
    orig = 1 - flow.synack_side;
  const int resp = 1 - orig;
  const Key& key = flow.key;
  record_.items.clear();
  record_.first_s = flow.first_us / kMicros;
  record_.first_us = flow.first_us % kMicros;
  record_.last_s = flow.last_us / kMicros;
  record_.last_us = flow.last_us % kMicros;
  // Division truncates toward zero, so a stamp before the epoch leaves a negative remainder:
  // -1500000 us gives -1 and -500000, corrected to -2 s and 500000 us.
  if (record_.first_us < 0) record_.first_s -= 1, record_.first_us += kMicros;
  if (record_.last_us < 0) record_.last_s -= 1, record_.last_us += kMicros;
  record_.bytes = flow.bytes;
  record_.packets = flow.packets;
  // Each formatted value takes its own row of text_, so it stays in place until the next Emit. At
  // most 8 of the 16 rows are used.
  int next_text = 0;
  auto add = [&](int field, const char* format, auto... args) {
    char* text = text_[next_text++];
    std::snprintf(text, sizeof text_[0], format, args...);
    record_.items.push_back(FlowItem{ids_[field], text});
  };
  const int family = key.family == 4 ? AF_INET : AF_INET6;
  for (int field : {kIpSrc, kIpDst}) {
    char* text = text_[next_text++];
    inet_ntop(family, key.address[field == kIpSrc ? orig : resp], text, sizeof text_[0]);
    record_.items.push_back(FlowItem{ids_[field], text});
  }
  add(kIpProto, "%u", key.protocol);
  // The initiator may have sent nothing that was seen, as when a flow holds only a SYN-ACK; then
  // there is no TTL to report.
  if (flow.seen[orig]) add(kIpTtl, "%u", flow.ttl[orig]);
  if ((key.protocol == 6 || key.protocol == 17) && key.ported) {
    const bool tcp = key.protocol == 6;
    add(tcp ? kTcpSport : kUdpSport, "%u", key.port[orig]);
    add(tcp ? kTcpDport : kUdpDport, "%u", key.port[resp]);
  }
  if (key.protocol == 6) {
    char flags[9];
    FlagText(flow.flags[0] | flow.flags[1], flags);
    if (flags[0] != '\0') add(kTcpFlags, "%s", flags);
    add(kTcpState, "%s",
        TcpState(flow.flags[orig], flow.flags[resp], flow.syn_side == orig,
                 flow.synack_side == resp, flow.first_rst_side == orig));
  }
  // ICMP type and code come through here too, since Update stores them with AddValue.
  for (const Entry& entry : flow.entries)
    record_.items.push_back(
        FlowItem{entry.field, std::string_view(flow.values).substr(entry.offset, entry.size)});
  record_.items.push_back(
      FlowItem{ids_[kFlowPackets], SizeBin(static_cast<uint64_t>(flow.packets))});
  record_.items.push_back(FlowItem{ids_[kFlowBytes], SizeBin(static_cast<uint64_t>(flow.bytes))});
  record_.items.push_back(FlowItem{ids_[kFlowDuration], DurationBin(flow.last_us - flow.first_us)});
  ++flows_ended_;
  return sink_->Add(record_);
}

// Index order is not start order because indices are reused, hence the sort, with the index as
// tie-break. If the sink fails, the flows not reached yet stay in the table.
Status FlowTable::Flush() {
  std::vector<int32_t> open;
  for (size_t i = 0; i < flows_.size(); ++i)
    if (flows_[i].in_use) open.push_back(static_cast<int32_t>(i));
  std::sort(open.begin(), open.end(), [this](int32_t a, int32_t b) {
    const int64_t first_a = flows_[static_cast<size_t>(a)].first_us;
    const int64_t first_b = flows_[static_cast<size_t>(b)].first_us;
    return first_a != first_b ? first_a < first_b : a < b;
  });
  for (int32_t index : open) VEXMOR_RETURN_IF_ERROR(End(index));
  return Status();
}

}  // namespace vexmor
