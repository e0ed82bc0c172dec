// Command p: a capture database from traffic, a packet capture (pcap,
// pcapng; a file or standard input), its packets made into flows.
//
//   vexmor p <traffic> <capture.db> [-t#] [-u#] [-a#] [-f <expression>]
//
// -t, -u: idle timeouts in seconds of TCP flows (300) and of the others
// (60); -a: the active timeout (1800); 0 for none. -f: a tcpdump filter
// expression selecting the packets to read.
#ifndef VEXMOR_TRAFFIC_BUILD_CAPTURE_H_
#define VEXMOR_TRAFFIC_BUILD_CAPTURE_H_

#include "base/command_args.h"

namespace vexmor {

int BuildCapture(const CommandArgs& args);

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_BUILD_CAPTURE_H_
