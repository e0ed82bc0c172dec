#include "traffic/app_decoder.h"

#include <cstdio>
#include <cstring>

namespace vexmor {

const AppFieldName kAppFieldNames[static_cast<int>(AppField::kCount)] = {
    {"DNS", "qname"},   {"DNS", "qtype"}, {"DNS", "rcode"},   {"HTTP", "method"}, {"HTTP", "host"},
    {"HTTP", "status"}, {"TLS", "sni"},   {"TLS", "version"}, {"TLS", "alpn"},
};

namespace {

// DNS, multicast DNS and link-local multicast name resolution.
bool IsDnsPort(uint16_t port) { return port == 53 || port == 5353 || port == 5355; }
// A name's compression pointers, followed at most this often (each must
// point backwards, so a loop stops earlier anyway).
constexpr int kMaxDnsPointers = 64;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Get24(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

std::string_view Text(const uint8_t* p, size_t n) {
  return std::string_view(reinterpret_cast<const char*>(p), n);
}

const char* DnsTypeName(uint16_t type) {
  switch (type) {
    case 1:
      return "A";
    case 2:
      return "NS";
    case 5:
      return "CNAME";
    case 6:
      return "SOA";
    case 12:
      return "PTR";
    case 15:
      return "MX";
    case 16:
      return "TXT";
    case 28:
      return "AAAA";
    case 33:
      return "SRV";
    case 35:
      return "NAPTR";
    case 43:
      return "DS";
    case 48:
      return "DNSKEY";
    case 64:
      return "SVCB";
    case 65:
      return "HTTPS";
    case 255:
      return "ANY";
    default:
      return nullptr;
  }
}

const char* DnsRcodeName(int rcode) {
  static const char* const kNames[] = {"NOERROR", "FORMERR", "SERVFAIL", "NXDOMAIN",
                                       "NOTIMP",  "REFUSED", "YXDOMAIN", "YXRRSET",
                                       "NXRRSET", "NOTAUTH", "NOTZONE"};
  return rcode < 11 ? kNames[rcode] : nullptr;
}

const char* TlsVersionName(uint16_t version) {
  switch (version) {
    case 0x0300:
      return "SSL 3.0";
    case 0x0301:
      return "TLS 1.0";
    case 0x0302:
      return "TLS 1.1";
    case 0x0303:
      return "TLS 1.2";
    case 0x0304:
      return "TLS 1.3";
    default:
      return nullptr;
  }
}

// Reads the name at `offset` of `message` into name[0..255); returns its
// length, or -1 when it is cut short, too long or its pointers do not go
// backwards. Sets *end to the offset after the name as it stands in place.
int ReadDnsName(const uint8_t* message, size_t size, size_t offset, char* name, size_t* end) {
  size_t length = 0;
  bool jumped = false;
  for (int pointers = 0;;) {
    if (offset >= size) return -1;
    const uint8_t label = message[offset];
    if (label == 0) {
      if (!jumped) *end = offset + 1;
      break;
    }
    if ((label & 0xc0) == 0xc0) {
      if (offset + 1 >= size || ++pointers > kMaxDnsPointers) return -1;
      const size_t target = static_cast<size_t>(label & 0x3f) << 8 | message[offset + 1];
      if (target >= offset) return -1;
      if (!jumped) *end = offset + 2;
      jumped = true;
      offset = target;
      continue;
    }
    if ((label & 0xc0) != 0 || offset + 1 + label > size) return -1;
    if (length + (length > 0) + label > 255) return -1;
    if (length > 0) name[length++] = '.';
    std::memcpy(name + length, message + offset + 1, label);
    length += label;
    offset += 1 + label;
  }
  if (length == 0) name[length++] = '.';
  return static_cast<int>(length);
}

// The value of a header line `name` ("host") among the header lines of an
// HTTP request (up to the empty line), its surrounding blanks taken off.
bool FindHeader(const uint8_t* p, size_t size, std::string_view name, std::string_view* value) {
  size_t line = 0;
  while (line < size) {
    const uint8_t* eol = static_cast<const uint8_t*>(std::memchr(p + line, '\n', size - line));
    if (eol == nullptr) return false;  // a line cut by the capture's end
    size_t stop = static_cast<size_t>(eol - p);
    const size_t next = stop + 1;
    if (stop > line && p[stop - 1] == '\r') --stop;
    if (stop == line) return false;  // the end of the headers
    if (stop - line > name.size() && p[line + name.size()] == ':' &&
        strncasecmp(reinterpret_cast<const char*>(p + line), name.data(), name.size()) == 0) {
      size_t begin = line + name.size() + 1;
      while (begin < stop && (p[begin] == ' ' || p[begin] == '\t')) ++begin;
      while (stop > begin && (p[stop - 1] == ' ' || p[stop - 1] == '\t')) --stop;
      *value = Text(p + begin, stop - begin);
      return true;
    }
    line = next;
  }
  return false;
}

}  // namespace

// A packet holds at most kMaxValues values: past them (a ClientHello that
// repeats its server_name extension), the rest are left out.
void AppDecoder::Add(AppField field, std::string_view value) {
  if (count_ == kMaxValues) return;
  values_[count_++] = AppValue{field, value};
}

size_t AppDecoder::Decode(uint8_t protocol, uint16_t sport, uint16_t dport, const uint8_t* payload,
                          size_t size) {
  count_ = 0;
  if (size == 0) return 0;
  const bool dns = IsDnsPort(sport) || IsDnsPort(dport);
  if (protocol == 17) {
    if (dns) DecodeDns(payload, size);
  } else if (protocol == 6) {
    if (dns) {
      // A segment that holds a whole message after its length (as a reader
      // without reassembly sees one), the length at least a header's.
      const size_t length = size >= 2 ? Get16(payload) : 0;
      if (length >= 12 && length <= size - 2) DecodeDns(payload + 2, length);
    } else if (!DecodeHttp(payload, size)) {
      DecodeTls(payload, size);
    }
  }
  return count_;
}

void AppDecoder::DecodeDns(const uint8_t* message, size_t size) {
  if (size < 12) return;
  const bool response = (message[2] & 0x80) != 0;
  if (Get16(message + 4) > 0) {
    size_t end = 0;
    const int length = ReadDnsName(message, size, 12, name_, &end);
    if (length > 0) {
      Add(AppField::kDnsQname, std::string_view(name_, static_cast<size_t>(length)));
      if (end + 2 <= size) {
        const uint16_t type = Get16(message + end);
        const char* known = DnsTypeName(type);
        if (known == nullptr) {
          std::snprintf(number_[0], sizeof number_[0], "%u", type);
          known = number_[0];
        }
        Add(AppField::kDnsQtype, known);
      }
    }
  }
  if (!response) return;
  const int rcode = message[3] & 0x0f;
  const char* known = DnsRcodeName(rcode);
  if (known == nullptr) {
    std::snprintf(number_[1], sizeof number_[1], "%d", rcode);
    known = number_[1];
  }
  Add(AppField::kDnsRcode, known);
}

// A request line "<METHOD> <target> HTTP/..." or a status line
// "HTTP/1.x <code> ...".
bool AppDecoder::DecodeHttp(const uint8_t* p, size_t size) {
  // The methods of HTTP/1.1 and of WebDAV.
  static const std::string_view kMethods[] = {
      "GET",      "POST",      "HEAD",  "PUT",  "DELETE", "OPTIONS", "CONNECT", "TRACE",  "PATCH",
      "PROPFIND", "PROPPATCH", "MKCOL", "COPY", "MOVE",   "LOCK",    "UNLOCK",  "SEARCH", "REPORT"};
  const std::string_view text = Text(p, size);
  if (text.size() >= 12 && text.substr(0, 7) == "HTTP/1." && text[8] == ' ') {
    const std::string_view code = text.substr(9, 3);
    for (char c : code)
      if (c < '0' || c > '9') return false;
    Add(AppField::kHttpStatus, code);
    return true;
  }
  for (std::string_view method : kMethods) {
    if (text.size() <= method.size() || text.substr(0, method.size()) != method ||
        text[method.size()] != ' ')
      continue;
    Add(AppField::kHttpMethod, method);
    const uint8_t* eol = static_cast<const uint8_t*>(std::memchr(p, '\n', size));
    std::string_view host;
    if (eol != nullptr) {
      const size_t headers = static_cast<size_t>(eol - p) + 1;
      if (FindHeader(p + headers, size - headers, "host", &host)) Add(AppField::kHttpHost, host);
    }
    return true;
  }
  return false;
}

// A handshake record holding a ClientHello (1) or ServerHello (2) first;
// the record and the message may be cut by the segment's end, and are read
// as far as they go.
void AppDecoder::DecodeTls(const uint8_t* p, size_t size) {
  if (size < 9 || p[0] != 0x16 || p[1] != 0x03) return;
  size_t record = 5 + Get16(p + 3);
  if (record > size) record = size;
  if (record < 9) return;  // too short for the handshake header it announces
  size_t body = 9 + Get24(p + 6);
  if (body > record) body = record;
  if (p[5] == 1) DecodeClientHello(p + 9, body - 9);
  if (p[5] == 2) DecodeServerHello(p + 9, body - 9);
}

namespace {

// The extensions of a hello message, `offset` its length field; calls
// visit(type, data, size) for each one wholly inside the message.
template <typename Visit>
void ForEachExtension(const uint8_t* body, size_t size, size_t offset, const Visit& visit) {
  if (offset + 2 > size) return;
  size_t end = offset + 2 + Get16(body + offset);
  if (end > size) end = size;
  for (size_t at = offset + 2; at + 4 <= end;) {
    const uint16_t type = Get16(body + at);
    const size_t length = Get16(body + at + 2);
    if (at + 4 + length > end) return;
    visit(type, body + at + 4, length);
    at += 4 + length;
  }
}

}  // namespace

void AppDecoder::DecodeClientHello(const uint8_t* body, size_t size) {
  // version, random, then the session id, cipher suites and compressions.
  size_t at = 2 + 32;
  if (at + 1 > size) return;
  at += 1 + body[at];
  if (at + 2 > size) return;
  at += 2 + Get16(body + at);
  if (at + 1 > size) return;
  at += 1 + body[at];
  ForEachExtension(body, size, at, [this](uint16_t type, const uint8_t* data, size_t length) {
    // server_name: a list of (type, length, name); the host name is type 0.
    if (type != 0 || length < 5 || data[2] != 0) return;
    const size_t name = Get16(data + 3);
    if (5 + name <= length && name > 0) Add(AppField::kTlsSni, Text(data + 5, name));
  });
}

void AppDecoder::DecodeServerHello(const uint8_t* body, size_t size) {
  if (size < 2 + 32 + 1) return;
  uint16_t version = Get16(body);
  size_t at = 2 + 32;
  at += 1 + body[at];
  at += 2 + 1;  // the chosen cipher suite and compression
  std::string_view alpn;
  ForEachExtension(body, size, at, [&](uint16_t type, const uint8_t* data, size_t length) {
    if (type == 43 && length == 2) version = Get16(data);  // supported_versions
    if (type == 16 && length >= 3 && 3u + data[2] <= length && data[2] > 0)
      alpn = Text(data + 3, data[2]);
  });
  const char* known = TlsVersionName(version);
  if (known == nullptr) {
    std::snprintf(number_[0], sizeof number_[0], "0x%04x", version);
    known = number_[0];
  }
  Add(AppField::kTlsVersion, known);
  if (!alpn.empty()) Add(AppField::kTlsAlpn, alpn);
}

}  // namespace vexmor
