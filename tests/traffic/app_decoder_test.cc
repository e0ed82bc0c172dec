#include "traffic/app_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexmor {

namespace {

std::string Big16(size_t v) {
  return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xff)};
}

// A TLS handshake record of `type` whose body is `body`.
std::string Handshake(char type, const std::string& body) {
  const std::string message = std::string(1, type) + '\0' + Big16(body.size()) + body;
  return std::string("\x16\x03\x03", 3) + Big16(message.size()) + message;
}

std::string Extension(uint16_t type, const std::string& data) {
  return Big16(type) + Big16(data.size()) + data;
}

// "<field index>=<value>" for each value the payload gives.
std::vector<std::string> Decoded(uint8_t protocol, uint16_t sport, uint16_t dport,
                                 const std::string& payload) {
  AppDecoder decoder;
  const size_t count = decoder.Decode(
      protocol, sport, dport, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
  std::vector<std::string> values;
  for (size_t i = 0; i < count; ++i)
    values.push_back(std::to_string(static_cast<int>(decoder.values()[i].field)) + "=" +
                     std::string(decoder.values()[i].value));
  return values;
}

std::string Field(AppField field, const std::string& value) {
  return std::to_string(static_cast<int>(field)) + "=" + value;
}

TEST(AppDecoderTest, TlsHellosDnsNamesAndHttpHeaders) {
  // A ServerHello of TLS 1.3 (its supported_versions), choosing h2.
  const std::string server_hello =
      Handshake(2, std::string("\x03\x03", 2) + std::string(32, '\x07') + '\0' +
                       std::string("\x13\x01\x00", 3) + Big16(6 + 9) +
                       Extension(43, std::string("\x03\x04", 2)) +
                       Extension(16, Big16(3) + std::string("\x02h2", 3)));
  EXPECT_EQ(Decoded(6, 443, 50000, server_hello),
            (std::vector<std::string>{Field(AppField::kTlsVersion, "TLS 1.3"),
                                      Field(AppField::kTlsAlpn, "h2")}));
  // A ClientHello whose record length is short of its message: what the
  // record holds is read, the server name past it is not.
  const std::string name_list = std::string(1, '\0') + Big16(9) + "a.example";
  const std::string sni = Extension(0, Big16(name_list.size()) + name_list);
  // A GREASE extension whose bytes would read as a name list.
  const std::string padding = Extension(0x0a0a, std::string("\0\x04\0\0\x01x", 6));
  std::string client_hello = Handshake(1, std::string("\x03\x03", 2) + std::string(32, '\0') +
                                              '\0' + std::string("\x00\x02\x13\x01\x01\x00", 6) +
                                              Big16(padding.size() + sni.size()) + padding + sni);
  EXPECT_EQ(Decoded(6, 50000, 443, client_hello),
            (std::vector<std::string>{Field(AppField::kTlsSni, "a.example")}));
  const std::string cut = Big16(client_hello.size() - 5 - sni.size());  // the record ends before
  client_hello.replace(3, 2, cut);
  EXPECT_TRUE(Decoded(6, 50000, 443, client_hello).empty());

  // DNS: the root name, a pointer that goes forward (refused), and over TCP
  // after the message's length.
  const std::string header = std::string("\x12\x34\x01\x00\x00\x01", 6) + std::string(6, '\0');
  EXPECT_EQ(
      Decoded(17, 3000, 53, header + std::string("\0\0\x01\0\x01", 5)),
      (std::vector<std::string>{Field(AppField::kDnsQname, "."), Field(AppField::kDnsQtype, "A")}));
  EXPECT_TRUE(Decoded(17, 3000, 53,
                      header +
                          std::string("\x02"
                                      "ab\xc0\x20",
                                      5) +
                          std::string(24, '\0'))
                  .empty());
  const std::string query = header + std::string(
                                         "\x01"
                                         "a\0\0\x1c\0\x01",
                                         7);
  EXPECT_EQ(Decoded(6, 3000, 53, Big16(query.size()) + query),
            (std::vector<std::string>{Field(AppField::kDnsQname, "a"),
                                      Field(AppField::kDnsQtype, "AAAA")}));

  // HTTP: the Host header among the headers only, not in the body.
  EXPECT_EQ(Decoded(6, 5000, 8080, "GET / HTTP/1.1\r\nX: y\r\n\r\nHost: body\r\n"),
            (std::vector<std::string>{Field(AppField::kHttpMethod, "GET")}));
}

}  // namespace

}  // namespace vexmor
