// Flows of a capture with realistic traffic: skewed, correlated fields, so
// that mining it finds what a real capture gives (at 200 thousand flows
// 1,825 sets at 1 % support, 968,056 at 0.01 %).
//
//   web  (about 77 %): TCP to port 443 (70 %) or 80; the client's MAC and
//        address go together, and most clients keep one browser string;
//        the site's host name (Zipf) goes with its server address; port 80
//        adds method, page (Zipf), status and the page's content type;
//   DNS  (about 15 %): UDP to port 53 of the client's resolver, query names
//        from the sites' names and others (Zipf), type and answer code;
//   ICMP (3 %): echo, unreachable and time exceeded;
//   other UDP (5 %): NTP, mDNS, SSDP.
// Every draw comes from the generators' seeded stream (seeded_random.h).
#ifndef VEXMOR_BENCH_TRAFFIC_PROFILES_H_
#define VEXMOR_BENCH_TRAFFIC_PROFILES_H_

#include <string>
#include <utility>
#include <vector>

#include "capture_fields.h"

namespace vexmor {

// One transaction of a capture: its figures and its element rows.
struct Flow {
  unsigned duration_s = 0;
  unsigned bytes = 0;
  unsigned packets = 0;
  std::vector<std::pair<FieldIndex, std::string>> elements;
};

// Overwrites *flow with the next flow of the traffic.
void DrawProfiledFlow(Flow* flow);

}  // namespace vexmor

#endif  // VEXMOR_BENCH_TRAFFIC_PROFILES_H_
