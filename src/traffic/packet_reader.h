// The packets of a capture file, one at a time: pcap through libpcap, and
// pcapng through the reader of pcapng_reader.h, which (unlike libpcap 1.10)
// takes interfaces of different link types and snapshot lengths in one
// file. A record cut short by the end of the file ends the reading with a
// warning; every whole packet before it is kept.
#ifndef VEXMOR_TRAFFIC_PACKET_READER_H_
#define VEXMOR_TRAFFIC_PACKET_READER_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/status.h"
#include "traffic/traffic_input.h"

namespace vexmor {

struct CapturedPacket {
  int64_t time_us;  // microseconds since the epoch, as stamped
  int link_type;    // pcap's LINKTYPE_ number
  uint32_t captured;
  uint32_t length;      // on the wire
  const uint8_t* data;  // valid until the next call
};

class PacketReader {
 public:
  virtual ~PacketReader() = default;
  // The next packet; false at the end of the packets, after which
  // warning() says why the reading stopped early, if it did.
  virtual bool Next(CapturedPacket* packet) = 0;
  const std::string& warning() const { return warning_; }

 protected:
  std::string warning_;
};

// A reader of `format` (kPcap or kPcapng) taking over `stream` (closed
// with the reader); `name` names the input in messages. A stream whose
// header the reader refuses yields a failure naming it.
Status OpenPacketReader(TrafficFormat format, FILE* stream, const std::string& name,
                        std::unique_ptr<PacketReader>* reader);

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_PACKET_READER_H_
