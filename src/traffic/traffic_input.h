// The traffic a command reads: a file, or standard input for "-", opened
// once and looked at by its first bytes, so that the reader of its format
// (a packet capture, a connection log) takes the whole stream over from its
// first byte, even from a pipe.
#ifndef VEXMOR_TRAFFIC_TRAFFIC_INPUT_H_
#define VEXMOR_TRAFFIC_TRAFFIC_INPUT_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "base/status.h"

namespace vexmor {

enum class TrafficFormat {
  kPcap,           // libpcap's file format, microsecond or nanosecond stamps
  kPcapng,         // begins with a section header block
  kConnectionLog,  // Zeek's conn.log: its #separator header, or a JSON object
  kOther,          // for the other readers to recognise, or to refuse
};

class TrafficInput {
 public:
  // The most head() holds.
  static constexpr size_t kHeadSize = 4096;

  TrafficInput() = default;
  ~TrafficInput();
  TrafficInput(const TrafficInput&) = delete;
  TrafficInput& operator=(const TrafficInput&) = delete;

  // Opens `path`, or standard input for "-", and reads its first bytes.
  Status Open(const char* path);

  // The input as messages name it: "'day.pcap'", "standard input".
  const std::string& name() const { return name_; }
  // Its first kHeadSize bytes, or all of it when shorter.
  std::string_view head() const { return head_; }
  TrafficFormat format() const;

  // The whole stream from its first byte, head() included, for one reader,
  // which closes it with fclose. A read that a signal ends fails.
  // REQUIRES: Open() succeeded; called once.
  FILE* TakeStream();

 private:
  int fd_ = -1;
  bool owns_fd_ = false;
  std::string name_;
  std::string head_;
};

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_TRAFFIC_INPUT_H_
