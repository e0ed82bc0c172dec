// A pcapng stream read block by block: section headers (either byte
// order), interface descriptions (link type, snapshot length, time stamp
// resolution and offset) and enhanced, simple and obsolete packet blocks;
// every other block is skipped. Each interface keeps its own link type and
// snapshot length.
#ifndef VEXMOR_TRAFFIC_PCAPNG_READER_H_
#define VEXMOR_TRAFFIC_PCAPNG_READER_H_

#include <cstdio>
#include <string>
#include <vector>

#include "traffic/packet_reader.h"

namespace vexmor {

class PcapngReader : public PacketReader {
 public:
  // REQUIRES: `stream` is at the start of a section header block.
  PcapngReader(FILE* stream, std::string name);
  ~PcapngReader() override;
  PcapngReader(const PcapngReader&) = delete;
  PcapngReader& operator=(const PcapngReader&) = delete;

  bool Next(CapturedPacket* packet) override;

 private:
  struct Interface {
    int link_type;
    uint32_t snap_length;
    uint64_t units_per_second;
    int64_t offset_s;
  };
  bool ReadBlock(uint32_t* type);
  uint16_t Get16(size_t at) const;
  uint32_t Get32(size_t at) const;
  void AddInterface();
  bool Packet(uint32_t type, CapturedPacket* packet);

  FILE* stream_;
  std::string name_;
  bool swapped_ = false;
  std::vector<uint8_t> block_;  // the body of the current block
  std::vector<Interface> interfaces_;
};

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_PCAPNG_READER_H_
