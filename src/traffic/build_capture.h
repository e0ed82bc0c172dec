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

#include "base/status.h"
#include "db/command_run.h"

namespace vexmor {

// Reads the traffic (the input) into the capture database (the output),
// which the engine's CaptureWriter makes new and renames into place, or
// extends in one write transaction.
Status BuildCapture(CommandRun* run);

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_BUILD_CAPTURE_H_
