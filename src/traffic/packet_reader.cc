/*
 * Opens a capture as a PacketReader, with libpcap behind it for pcap and PcapngReader for pcapng.
 * The caller then pulls packets through Next() and looks at the warning once it returns false.
 */
#include "traffic/packet_reader.h"

#include <pcap/pcap.h>

#include <cstring>

#include "traffic/pcapng_reader.h"

namespace vexmor {

namespace {

// A pcap file through libpcap, its stamps in microseconds whatever the
// file's resolution.
class PcapReader : public PacketReader {
 public:
  PcapReader(pcap_t* pcap, std::string name)
      : pcap_(pcap), name_(std::move(name)), link_type_(pcap_datalink(pcap)) {}
  // Closes the stream too, which the pcap handle took over when it was opened.
  ~PcapReader() override { pcap_close(pcap_); }
  PcapReader(const PcapReader&) = delete;
  PcapReader& operator=(const PcapReader&) = delete;

  bool Next(CapturedPacket* packet) override {
    struct pcap_pkthdr* header;
    const u_char* data;
    // 1 is a packet. The end of the file gives another code than PCAP_ERROR, so it leaves the
    // warning empty.
    const int result = pcap_next_ex(pcap_, &header, &data);
    if (result == 1) {
      // Widened before multiplying: 2 s and 5 us make 2000005.
      packet->time_us = static_cast<int64_t>(header->ts.tv_sec) * 1000000 + header->ts.tv_usec;
      packet->link_type = link_type_;
      packet->captured = header->caplen;
      packet->length = header->len;
      packet->data = data;
      return true;
    }
    // libpcap stops at a record cut short or of an impossible length.
    if (result == PCAP_ERROR)
      warning_ = name_ + ": " + pcap_geterr(pcap_) + "; reading stopped there";
    return false;
  }

 private:
  pcap_t* pcap_;
  std::string name_;
  int link_type_;
};

}  // namespace

Status OpenPacketReader(TrafficFormat format, FILE* stream, const std::string& name,
                        std::unique_ptr<PacketReader>* reader) {
  if (format == TrafficFormat::kPcapng) {
    reader->reset(new PcapngReader(stream, name));
    return Status();
  }
  char error[PCAP_ERRBUF_SIZE] = "";
  pcap_t* pcap =
      pcap_fopen_offline_with_tstamp_precision(stream, PCAP_TSTAMP_PRECISION_MICRO, error);
  // When opening fails, libpcap leaves the stream open, and no reader exists to close it.
  if (pcap == nullptr) {
    std::fclose(stream);
    return Status::Failure("can't read %s as a pcap file: %s", name.c_str(), error);
  }
  reader->reset(new PcapReader(pcap, name));
  return Status();
}

}  // namespace vexmor
