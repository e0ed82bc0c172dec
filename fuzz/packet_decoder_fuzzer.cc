// Feeds arbitrary bytes through the packet path of command p: the first
// byte picks how the rest is read, either as a pcapng stream (the block
// reader) or as one packet of a link type; every packet decoded goes through
// the application decoders and the flow table, whose flows are then ended.
// Property: nothing crashes, reads out of bounds or loops without progress,
// and every flow holds at least one packet.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "traffic/flow_table.h"
#include "traffic/packet_decoder.h"
#include "traffic/pcapng_reader.h"

namespace vexmor {
namespace {

constexpr int kLinkTypes[] = {kLinkNull, kLinkEthernet,  kLinkPpp,      kLinkRawOld,
                              kLinkRaw,  kLinkCiscoHdlc, kLinkLoop,     kLinkLinuxSll,
                              kLinkIpv4, kLinkIpv6,      kLinkLinuxSll2};

class CheckingSink : public FlowSink {
 public:
  FieldId Field(std::string_view, std::string_view) override { return ++fields_; }
  Status Add(const FlowRecord& flow) override {
    if (flow.packets < 1 || flow.items.empty()) std::abort();
    return Status();
  }

 private:
  FieldId fields_ = 0;
};

void Decode(int link_type, const uint8_t* data, size_t size, int64_t time_us, FlowTable* flows) {
  DecodedPacket packet;
  if (DecodePacket(link_type, data, size, &packet) != DecodeFault::kNone) return;
  if (packet.payload != nullptr &&
      (packet.payload < data || packet.payload + packet.payload_size > data + size))
    std::abort();
  (void)flows->Add(time_us, packet);
}

void ReadPcapng(const uint8_t* data, size_t size, FlowTable* flows) {
  FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (stream == nullptr) return;
  PcapngReader reader(stream, "input");
  CapturedPacket packet;
  while (reader.Next(&packet))
    Decode(packet.link_type, packet.data, packet.captured, packet.time_us, flows);
}

}  // namespace
}  // namespace vexmor

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexmor;
  if (size < 1) return 0;
  CheckingSink sink;
  FlowTable flows(FlowTimeouts{}, &sink);
  const uint8_t mode = data[0];
  if (mode == 0xff) {
    ReadPcapng(data + 1, size - 1, &flows);
  } else {
    // Several packets of one link type, each cut at a 0xfe 0xfe pair, so
    // that flows build up from more than one packet.
    const int link_type = kLinkTypes[mode % (sizeof kLinkTypes / sizeof kLinkTypes[0])];
    size_t start = 1;
    int64_t time_us = 0;
    for (size_t i = 1; i + 1 <= size; ++i) {
      if (i + 1 < size && !(data[i] == 0xfe && data[i + 1] == 0xfe)) continue;
      const size_t end = i + 1 < size ? i : size;
      Decode(link_type, data + start, end - start, time_us, &flows);
      time_us += 1000000;
      start = end + 2;
      i = end + 1;
    }
  }
  (void)flows.Flush();
  return 0;
}
