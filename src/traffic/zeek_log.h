// Zeek's connection log (conn.log) read as flows: one flow per connection.
//
// Either form of the log, line by line, mixed as concatenated files mix
// them: tab-separated values under their header lines (#separator, whose
// value is written \xHH; #empty_field, #unset_field and #fields; #types,
// #close and every other '#' line are skipped), a header starting each log
// again, values unescaped as Zeek escapes them (\xHH); or JSON lines, one
// object per line (the keys of nested objects joined with '.', arrays
// joined with ',' as the other form writes sets, true and false as T and F).
// A JSON string is taken as JSON defines it and nothing more: Zeek spells a
// byte that is not UTF-8 there as the four characters \xHH, but leaves the
// backslashes of the data as they are, so the two cannot be told apart and
// both are kept as written.
//
// The flow's times are ts and ts + duration; its bytes orig_ip_bytes +
// resp_ip_bytes, its packets orig_pkts + resp_pkts. Its items: IP.src
// (id.orig_h), IP.dst (id.resp_h), the ports under the protocol's name
// (TCP.sport and TCP.dport, UDP.sport and UDP.dport, ICMP.type and ICMP.code,
// which Zeek keeps in the ports), IP.proto as its number (58 for ICMP over
// IPv6), TCP.state (conn_state of a TCP connection), Zeek.service,
// Zeek.history, the size bins Flow.packets, Flow.bytes and Flow.duration,
// then every other column as Zeek.<column> (conn_state of other protocols,
// a dataset's label, ...). An unset value ('-', null) and an empty one
// ("(empty)", "", []) give no item.
//
// A line that cannot be read as a connection is counted by its fault and
// skipped; nothing in a line can stop the reading.
#ifndef VEXMOR_TRAFFIC_ZEEK_LOG_H_
#define VEXMOR_TRAFFIC_ZEEK_LOG_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/status.h"
#include "traffic/flow_record.h"
#include "traffic/json_line.h"

namespace vexmor {

class ZeekLogReader : private JsonMembers {
 public:
  enum BadLine {
    kNoHeader,        // a tab-separated line before any #fields header
    kBadHeader,       // a #fields header naming a column twice (its lines are kNoHeader)
    kColumnCount,     // not as many values as the header names
    kNotJson,         // a '{' line that is not one JSON object
    kKeyTwice,        // a JSON object giving a column twice
    kTooManyColumns,  // naming a column beyond the first kMaxColumns of the reading
    kBadTime,         // ts missing or not a time, or duration not one
    kBadNumber,       // a count that is not a number, or beyond 64 bits
    kBadLineKinds,
  };

  struct Counts {
    int64_t lines = 0;        // every line, headers and blank lines included
    int64_t connections = 0;  // flows handed to the sink
    int64_t bad[kBadLineKinds] = {};
    int64_t first_bad[kBadLineKinds] = {};  // the line number of the first
  };

  static constexpr size_t kMaxColumns = 4096;

  // What a kind of bad line is, as a plural noun phrase ("lines ...").
  static const char* BadLineText(BadLine kind);

  explicit ZeekLogReader(FlowSink* sink);

  // Reads one line of the log (without its line end). Fails only when the
  // sink fails, with the sink's Status.
  Status AddLine(std::string_view line);

  const Counts& counts() const { return counts_; }

 private:
  // The columns read into the flow itself; kOther for every other one.
  enum Role {
    kTs,
    kDuration,
    kOrigH,
    kRespH,
    kOrigP,
    kRespP,
    kProto,
    kConnState,
    kService,
    kHistory,
    kOrigIpBytes,
    kRespIpBytes,
    kOrigPkts,
    kRespPkts,
    kRoles,
    kOther = kRoles,
  };

  // A column met in a header or a JSON object, kept for the whole reading.
  struct Column {
    std::string name;
    Role role;
    bool has_field = false;  // `field` asked of the sink (Zeek.<name>)
    FieldId field = 0;
    int64_t line = 0;  // the last line that gave it a value
  };

  // The fields of the items the reader makes itself, asked when first used.
  enum Known {
    kIpSrc,
    kIpDst,
    kIpProto,
    kTcpSport,
    kTcpDport,
    kUdpSport,
    kUdpDport,
    kIcmpType,
    kIcmpCode,
    kTcpState,
    kZeekService,
    kZeekHistory,
    kFlowPackets,
    kFlowBytes,
    kFlowDuration,
    kKnownFields,
  };

  void Member(std::string_view key, std::string_view value, JsonKind kind) override;

  void ReadHeader(std::string_view line);
  void ReadFields(std::string_view names);
  bool ReadTsvLine(std::string_view line);
  bool ReadJsonLine(std::string_view line);
  std::string_view Unescaped(std::string_view cell);
  bool FindColumn(std::string_view name, uint32_t* column);
  void SetValue(uint32_t column, std::string_view value);
  bool Bad(BadLine kind);
  Status AddFlow();
  bool ReadSizes();
  void AddItems();
  void AddItem(Known field, std::string_view value);
  void AddColumnItem(Role role);
  FieldId KnownField(Known field);
  FieldId ColumnField(uint32_t column);

  FlowSink* const sink_;
  Counts counts_;

  // The tab-separated form's header, as the last one said.
  std::string separator_;
  std::string empty_field_;
  std::string unset_field_;
  std::vector<uint32_t> tsv_columns_;
  bool has_fields_ = false;

  std::deque<Column> columns_;  // never moves: by_name_'s keys view the names
  std::unordered_map<std::string_view, uint32_t> by_name_;
  FieldId known_[kKnownFields] = {};
  bool has_known_[kKnownFields] = {};

  // The line being read: the value and column of each role, the values of
  // the other columns, what the JSON object held twice.
  std::string_view values_[kRoles];
  uint32_t value_columns_[kRoles] = {};
  std::vector<std::pair<uint32_t, std::string_view>> others_;
  bool key_twice_ = false;
  bool too_many_columns_ = false;
  std::string unescaped_;  // reserved to the line's length: views stay put
  JsonLine json_;
  FlowRecord flow_;
  int64_t duration_us_ = 0;
};

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_ZEEK_LOG_H_
