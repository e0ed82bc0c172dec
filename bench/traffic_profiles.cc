/*
 * Fills one Flow at a time with the element values and counters of an invented client's traffic.
 * DrawProfiledFlow resets the flow, draws a client that adds its own addresses, and passes the
 * flow to one of four kinds (web, DNS, ICMP, other UDP), which append the rest. The draws all come
 * from the shared random_state, so adding, removing or moving one changes the data that follows.
 */
#include "traffic_profiles.h"

#include <cstdio>

#include "seeded_random.h"

namespace vexmor {
namespace {

constexpr size_t kClients = 1000;
constexpr size_t kSites = 300;
constexpr size_t kOtherNames = 700;  // looked up but never browsed
constexpr size_t kPages = 2000;
constexpr size_t kBrowsers = 40;

// Built on first use and then kept, because the constructor computes a power per rank. Building
// draws no random numbers, so its moment does not affect the stream.
const Zipf& Clients() {
  static const Zipf zipf(kClients, 0.75);
  return zipf;
}
const Zipf& Sites() {
  static const Zipf zipf(kSites, 1.0);
  return zipf;
}
// Ranks below kSites stand for the same sites that Web visits; Dns relies on this.
const Zipf& Names() {
  static const Zipf zipf(kSites + kOtherNames, 1.0);
  return zipf;
}
const Zipf& Pages() {
  static const Zipf zipf(kPages, 1.0);
  return zipf;
}
const Zipf& Browsers() {
  static const Zipf zipf(kBrowsers, 1.2);
  return zipf;
}

// Cuts the text at 159 characters. The %zu and %zx formats need size_t arguments.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[160];
  snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Picks one of the texts, the i-th with weights[i].
const char* Pick(std::initializer_list<std::pair<const char*, double>> choices) {
  // One draw is used up weight by weight: with 0.88, 0.1 and 0.02, a draw of 0.93 passes the
  // first, leaves 0.05 and takes the second.
  double u = Uniform();
  for (const auto& [text, weight] : choices) {
    if (u < weight) return text;
    u -= weight;
  }
  // Reached when rounding leaves the weights just short of the draw; the list must not be empty.
  return choices.begin()->first;
}

std::string HostName(size_t name) {
  static const char* const kPrefixes[] = {"www",   "static", "cdn",    "api",   "img",
                                          "login", "mail",   "assets", "video", "news"};
  static const char* const kDomains[] = {"example.net", "example.com", "example.org",
                                         "shop.example", "media.example"};
  // Names that share name / 3 differ by at most 2 and so in their prefix, which keeps host names
  // distinct: 7 gives assets.site2.example.org.
  return Format("%s.site%zu.%s", kPrefixes[name % 10], name / 3, kDomains[name % 5]);
}

std::string Browser(size_t browser) {
  // Commas, not semicolons, separate the parts, since bench_data loads the values from files
  // delimited by semicolons.
  static const char* const kSystems[] = {"X11, Linux x86_64", "Windows NT 10.0, Win64, x64",
                                         "Macintosh, Intel Mac OS X 10_15_7", "Linux, Android 13"};
  static const char* const kEngines[] = {"Firefox", "Chrome", "Safari", "Edge"};
  return Format("Mozilla/5.0 (%s) %s/%zu.0", kSystems[browser % 4], kEngines[browser / 4 % 4],
                100 + browser);
}

// What the client's side of a flow carries: its MAC and address.
struct Client {
  size_t index;
  void Add(Flow* flow) const {
    // Both values are distinct per index: 300 gives 02:00:5e:00:01:2c and 192.168.1.52.
    flow->elements.emplace_back(kEthernetSrc,
                                Format("02:00:5e:00:%02zx:%02zx", index / 256, index % 256));
    flow->elements.emplace_back(kIpSrc, Format("192.168.%zu.%zu", index / 250, 2 + index % 250));
  }
  // Each client asks one of the resolvers.
  const char* Resolver() const {
    static const char* const kResolvers[] = {"192.168.0.1", "192.168.0.1", "192.168.0.1",
                                             "192.168.0.2", "198.51.100.53"};
    // Depends on the index alone, so a client keeps its resolver: index 1 gives entry 3,
    // 192.168.0.2.
    return kResolvers[index * 3 % 5];
  }
  // Most clients keep one browser.
  size_t Browser() const { return Chance(0.85) ? index * 7 % kBrowsers : Browsers().Draw(); }
};

std::string EphemeralPort() { return std::to_string(32768 + Random() % 28232); }

void Web(const Client& client, Flow* flow) {
  const size_t site = Sites().Draw();
  const bool tls = Chance(0.7);
  // Two neighbouring sites share an address, as on a shared host: 250 and 251 both give
  // 203.0.2.26.
  flow->elements.emplace_back(kIpDst, Format("203.0.%zu.%zu", site / 100, site / 2 % 100 + 1));
  flow->elements.emplace_back(kIpProto, "6");
  flow->elements.emplace_back(kTcpSport, EphemeralPort());
  flow->elements.emplace_back(kTcpDport, tls ? "443" : "80");
  flow->elements.emplace_back(kHttpHost, HostName(site));
  flow->packets = 4 + Skewed(300);
  flow->bytes = flow->packets * (60 + Skewed(1400));
  flow->duration_s = Skewed(60);
  // An encrypted flow shows no request or response, so it ends with the host name and has 7
  // elements instead of 12.
  if (tls) return;
  static const char* const kKinds[][2] = {{"/static/js/app%zu.js", "application/javascript"},
                                          {"/img/photo%zu.jpg", "image/jpeg"},
                                          {"/css/style%zu.css", "text/css"},
                                          {"/article/%zu.html", "text/html"},
                                          {"/api/v1/items/%zu", "application/json"}};
  const size_t page = Pages().Draw();
  const auto& kind = kKinds[page % 5];
  flow->elements.emplace_back(kHttpMethod, Pick({{"GET", 0.88}, {"POST", 0.1}, {"HEAD", 0.02}}));
  flow->elements.emplace_back(kHttpUri, Format(kind[0], page / 5));
  flow->elements.emplace_back(
      kHttpStatus, Pick({{"200", 0.8}, {"304", 0.1}, {"404", 0.05}, {"301", 0.03}, {"500", 0.02}}));
  flow->elements.emplace_back(kHttpContentType, kind[1]);
  flow->elements.emplace_back(kHttpUserAgent, vexmor::Browser(client.Browser()));
}

void Dns(const Client& client, Flow* flow) {
  const size_t name = Names().Draw();
  flow->elements.emplace_back(kIpDst, client.Resolver());
  flow->elements.emplace_back(kIpProto, "17");
  flow->elements.emplace_back(kUdpSport, EphemeralPort());
  flow->elements.emplace_back(kUdpDport, "53");
  // The first 300 ranks reuse the web host names, so lookups and visits share values; rank 450
  // becomes host450.corp.example.
  flow->elements.emplace_back(
      kDnsQname, name < kSites ? HostName(name) : Format("host%zu.corp.example", name));
  flow->elements.emplace_back(
      kDnsQtype, Pick({{"A", 0.5}, {"AAAA", 0.35}, {"HTTPS", 0.08}, {"PTR", 0.05}, {"MX", 0.02}}));
  flow->elements.emplace_back(kDnsRcode, Pick({{"0", 0.85}, {"3", 0.12}, {"2", 0.03}}));
  flow->packets = Chance(0.9) ? 2 : 1 + Random() % 4;  // retries, or no answer
  flow->bytes = flow->packets * (60 + Random() % 100);
}

void Icmp(Flow* flow) {
  const char* type = Pick({{"8", 0.6}, {"0", 0.2}, {"3", 0.15}, {"11", 0.05}});
  flow->elements.emplace_back(kIpDst,
                              Chance(0.5) ? "192.168.0.1" : Format("203.0.0.%u", 1 + Skewed(100)));
  flow->elements.emplace_back(kIpProto, "1");
  flow->elements.emplace_back(kIcmpType, type);
  // Only type 3 starts with that digit, so the first character is enough to tell it apart.
  flow->elements.emplace_back(kIcmpCode, type[0] == '3' ? Pick({{"3", 0.7}, {"1", 0.3}}) : "0");
  flow->elements.emplace_back(kIcmpId, std::to_string(Random() % 65536));
  flow->packets = 1 + Random() % 4;
  flow->bytes = 98 * flow->packets;
  // At least one packet was set above, so the unsigned result cannot wrap; a single packet lasts 0
  // seconds.
  flow->duration_s = flow->packets - 1;
}

void OtherUdp(Flow* flow) {
  // Columns are destination port, source port, destination address and UDP length.
  static const char* const kServices[][4] = {{"123", "123", "10.0.0.123", "48"},
                                             {"5353", "5353", "224.0.0.251", "120"},
                                             {"1900", "", "239.255.255.250", "140"}};
  const auto& service = kServices[Skewed(3)];
  flow->elements.emplace_back(kIpDst, service[2]);
  flow->elements.emplace_back(kIpProto, "17");
  flow->elements.emplace_back(kUdpSport, *service[1] ? service[1] : EphemeralPort());
  flow->elements.emplace_back(kUdpDport, service[0]);
  flow->elements.emplace_back(kUdpLen, service[3]);
  flow->packets = 1 + Skewed(8);
  // The length text is also the basis of the size: 48 makes 76 bytes a packet.
  flow->bytes = flow->packets * (std::stoul(service[3]) + 28);
  // Skewed divides by its argument, which is at least 60 here because packets starts at 1.
  flow->duration_s = Skewed(flow->packets * 60);
}

}  // namespace

// The caller reuses one Flow, so without the reset the elements of earlier flows would pile up.
void DrawProfiledFlow(Flow* flow) {
  *flow = Flow();
  const Client client{Clients().Draw()};
  client.Add(flow);
  const double kind = Uniform();
  // The bounds are cumulative: 77 % web, 15 % DNS, 3 % ICMP and 5 % other UDP.
  if (kind < 0.77)
    Web(client, flow);
  else if (kind < 0.92)
    Dns(client, flow);
  else if (kind < 0.95)
    Icmp(flow);
  else
    OtherUdp(flow);
}

}  // namespace vexmor
