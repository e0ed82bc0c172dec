// The application fields of one packet's transport payload: DNS (UDP or
// TCP port 53, and 5353 and 5355 for its multicast forms) question name and
// type and the response code; an HTTP request's method and Host header and
// a response's status, recognised by content on any TCP port; a TLS
// ClientHello's server name and a ServerHello's version and chosen ALPN
// protocol, at the start of a TCP segment. Each packet is read on its own
// (no reassembly). Values are the bytes as on the wire (a DNS name's labels
// joined by '.'; the root is "."), except the codes given by name: "A",
// "NXDOMAIN", "TLS 1.3". Every read is bounded by the payload and every
// loop advances.
#ifndef VEXMOR_TRAFFIC_APP_DECODER_H_
#define VEXMOR_TRAFFIC_APP_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexmor {

enum class AppField : uint8_t {
  kDnsQname,
  kDnsQtype,
  kDnsRcode,
  kHttpMethod,
  kHttpHost,
  kHttpStatus,
  kTlsSni,
  kTlsVersion,
  kTlsAlpn,
  kCount,
};

// The catalogue names of each field: {"DNS", "qname"}, ...
struct AppFieldName {
  const char* protocol;
  const char* field;
};
extern const AppFieldName kAppFieldNames[static_cast<int>(AppField::kCount)];

struct AppValue {
  AppField field;
  std::string_view value;
};

class AppDecoder {
 public:
  // Decodes the payload of a TCP (6) or UDP (17) packet between the two
  // ports; returns how many values values() holds, which stay valid until
  // the next call.
  size_t Decode(uint8_t protocol, uint16_t sport, uint16_t dport, const uint8_t* payload,
                size_t size);
  const AppValue* values() const { return values_; }

 private:
  static constexpr size_t kMaxValues = 4;
  void Add(AppField field, std::string_view value);
  void DecodeDns(const uint8_t* message, size_t size);
  bool DecodeHttp(const uint8_t* payload, size_t size);
  void DecodeTls(const uint8_t* payload, size_t size);
  void DecodeClientHello(const uint8_t* body, size_t size);
  void DecodeServerHello(const uint8_t* body, size_t size);

  AppValue values_[kMaxValues];
  size_t count_ = 0;
  char name_[256];     // a DNS name: at most 255 bytes on the wire
  char number_[2][8];  // codes without a name, in decimal
};

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_APP_DECODER_H_
