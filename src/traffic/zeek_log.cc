/*
 * Turns each log line into a flow for the sink, or counts it as bad and drops it. AddLine sends
 * '#' lines to ReadHeader, which keeps the layout of the tab-separated form, and other lines to
 * the reader of their form. Both readers number columns with FindColumn and store cells with
 * SetValue, into values_ by role or into others_. AddFlow then makes times, sums and items of
 * them. The stored values are views that serve one line only, while column numbers and the sink's
 * field ids last for the whole reading.
 */
#include "traffic/zeek_log.h"

#include <algorithm>

#include "base/decimal_time.h"
#include "base/number_text.h"
#include "traffic/size_bins.h"

namespace vexmor {

namespace {

// The column of each role, in the order of the Role enum.
const std::string_view kRoleColumns[] = {
    "ts",        "duration",   "id.orig_h", "id.resp_h", "id.orig_p",     "id.resp_p",
    "proto",     "conn_state", "service",   "history",   "orig_ip_bytes", "resp_ip_bytes",
    "orig_pkts", "resp_pkts",
};

// The field of each Known, in its order.
const struct {
  std::string_view protocol;
  std::string_view field;
} kKnownNames[] = {
    {"IP", "src"},       {"IP", "dst"},     {"IP", "proto"},      {"TCP", "sport"},
    {"TCP", "dport"},    {"UDP", "sport"},  {"UDP", "dport"},     {"ICMP", "type"},
    {"ICMP", "code"},    {"TCP", "state"},  {"Zeek", "service"},  {"Zeek", "history"},
    {"Flow", "packets"}, {"Flow", "bytes"}, {"Flow", "duration"},
};

// In force until a header line says otherwise, and again after each #separator line.
constexpr std::string_view kDefaultSeparator = "\t";
constexpr std::string_view kDefaultEmptyField = "(empty)";
constexpr std::string_view kDefaultUnsetField = "-";

// Appends `text` with each \xHH as the byte it stands for; a backslash that
// starts no such escape is kept.
void AppendUnescaped(std::string_view text, std::string* out) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie within the text. "\x41" gives 4 * 16 + 1 = 65, 'A'; the step of 3 and
    // the loop's own pass over all four characters.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      const int high = HexDigit(text[i + 2]);
      const int low = HexDigit(text[i + 3]);
      if (high >= 0 && low >= 0) {
        out->push_back(static_cast<char>(high * 16 + low));
        i += 3;
        continue;
      }
    }
    out->push_back(text[i]);
  }
}

// A count: decimal digits within int64; an unset count (empty) is 0.
bool ReadCount(std::string_view text, int64_t* value) {
  *value = 0;
  for (char c : text) {
    // Tested before multiplying, so the product can't overflow: at the last digit of
    // 9223372036854775808 the value 922337203685477580 exceeds (INT64_MAX - 8) / 10 and the count
    // is refused.
    if (c < '0' || c > '9' || *value > (INT64_MAX - (c - '0')) / 10) return false;
    *value = *value * 10 + (c - '0');
  }
  return true;
}

// Neither number may be negative, or the subtraction itself could overflow; ReadCount yields none.
bool SumWithin(int64_t a, int64_t b, int64_t* sum) {
  if (a > INT64_MAX - b) return false;
  *sum = a + b;
  return true;
}

}  // namespace

const char* ZeekLogReader::BadLineText(BadLine kind) {
  switch (kind) {
    case kNoHeader:
      return "tab-separated lines before a #fields header";
    case kBadHeader:
      return "#fields headers naming a column twice";
    case kColumnCount:
      return "lines with more or fewer values than their #fields header names";
    case kNotJson:
      return "lines that are not one JSON object";
    case kKeyTwice:
      return "JSON objects giving a column twice";
    case kTooManyColumns:
      // This number is kMaxColumns written out; change both together.
      return "lines naming columns beyond the first 4096";
    case kBadTime:
      return "lines without a time in ts, or with a duration that is not one";
    case kBadNumber:
      return "lines with a packet or byte count that is not a 64-bit number";
    case kBadLineKinds:
      break;
  }
  return "";
}

ZeekLogReader::ZeekLogReader(FlowSink* sink)
    : sink_(sink), separator_(kDefaultSeparator), empty_field_(kDefaultEmptyField),
      unset_field_(kDefaultUnsetField) {}

Status ZeekLogReader::AddLine(std::string_view line) {
  // Counted before anything else, so it is the number of the current line, from 1. Bad records it,
  // and SetValue marks columns with it.
  ++counts_.lines;
  if (line.empty()) return Status();
  if (line[0] == '#') {
    ReadHeader(line);
    return Status();
  }
  std::fill(std::begin(values_), std::end(values_), std::string_view());
  others_.clear();
  key_twice_ = false;
  too_many_columns_ = false;
  unescaped_.clear();
  // Must come before the first cell is unescaped: if the buffer grew in the middle of a line,
  // views already stored in values_ would point at freed bytes.
  if (unescaped_.capacity() < line.size()) unescaped_.reserve(line.size());
  const bool read = line[0] == '{' ? ReadJsonLine(line) : ReadTsvLine(line);
  // A refused line has been counted by Bad, so the caller gets success and goes on.
  return read ? AddFlow() : Status();
}

// "#separator <value>", then "#<name><separator><values>".
void ZeekLogReader::ReadHeader(std::string_view line) {
  constexpr std::string_view kSeparator = "#separator ";
  if (line.substr(0, kSeparator.size()) == kSeparator) {
    separator_.clear();
    AppendUnescaped(line.substr(kSeparator.size()), &separator_);
    // An empty separator would match at every position and cut each cell to nothing.
    if (separator_.empty()) separator_ = kDefaultSeparator;
    empty_field_ = kDefaultEmptyField;
    unset_field_ = kDefaultUnsetField;
    // A new log has begun: its value lines are refused until its own #fields line is read.
    has_fields_ = false;
    return;
  }
  const size_t cut = line.find(separator_);
  if (cut == std::string_view::npos) return;
  const std::string_view name = line.substr(1, cut - 1);
  const std::string_view rest = line.substr(cut + separator_.size());
  // The placeholders are compared with the cells as written, escapes and all.
  if (name == "fields") ReadFields(rest);
  if (name == "empty_field") empty_field_ = rest;
  if (name == "unset_field") unset_field_ = rest;
}

void ZeekLogReader::ReadFields(std::string_view names) {
  unescaped_.clear();
  tsv_columns_.clear();
  // Set again only when every name has been taken, so values are never matched to a half-read
  // header.
  has_fields_ = false;
  for (size_t at = 0;;) {
    const size_t cut = names.find(separator_, at);
    uint32_t column;
    // For the last name cut is npos, and substr clips the oversized count to the end of the text.
    // The view may be short-lived, as FindColumn copies a new name.
    if (!FindColumn(Unescaped(names.substr(at, cut - at)), &column)) {
      Bad(kTooManyColumns);
      return;
    }
    // Equal names get equal numbers, so comparing numbers finds a repeated name.
    if (std::find(tsv_columns_.begin(), tsv_columns_.end(), column) != tsv_columns_.end()) {
      Bad(kBadHeader);
      return;
    }
    tsv_columns_.push_back(column);
    if (cut == std::string_view::npos) break;
    at = cut + separator_.size();
  }
  has_fields_ = true;
}

bool ZeekLogReader::ReadTsvLine(std::string_view line) {
  if (!has_fields_) return Bad(kNoHeader);
  size_t count = 0;
  for (size_t at = 0;;) {
    const size_t cut = line.find(separator_, at);
    const std::string_view cell = line.substr(at, cut == std::string_view::npos ? cut : cut - at);
    // Checked before the cell is stored, which keeps the index in range; too few cells show only
    // after the loop.
    if (count == tsv_columns_.size()) return Bad(kColumnCount);
    // Compared before unescaping, so a cell written "\x2d" is the value "-" and not an unset one.
    if (!cell.empty() && cell != unset_field_ && cell != empty_field_)
      SetValue(tsv_columns_[count], Unescaped(cell));
    ++count;
    if (cut == std::string_view::npos) break;
    at = cut + separator_.size();
  }
  return count == tsv_columns_.size() || Bad(kColumnCount);
}

bool ZeekLogReader::ReadJsonLine(std::string_view line) {
  // Parse reports the members through Member, which can't refuse the line; it raises the two flags
  // that are looked at here afterwards.
  if (!json_.Parse(line, this)) return Bad(kNotJson);
  if (key_twice_) return Bad(kKeyTwice);
  if (too_many_columns_) return Bad(kTooManyColumns);
  return true;
}

void ZeekLogReader::Member(std::string_view key, std::string_view value, JsonKind kind) {
  // Left before FindColumn, so an empty or null member neither registers a column nor counts as
  // giving it twice.
  if (kind == JsonKind::kNull || value.empty()) return;
  if (kind == JsonKind::kTrue) value = "T";
  if (kind == JsonKind::kFalse) value = "F";
  uint32_t column;
  if (FindColumn(key, &column)) {
    SetValue(column, value);
  } else {
    too_many_columns_ = true;
  }
}

// A view of the cell with Zeek's escapes undone: the cell itself when it
// holds none, else its bytes in unescaped_, whose capacity (the line's
// length) no line's cells together exceed, so earlier views stay valid.
std::string_view ZeekLogReader::Unescaped(std::string_view cell) {
  if (cell.find('\\') == std::string_view::npos) return cell;
  const size_t begin = unescaped_.size();
  AppendUnescaped(cell, &unescaped_);
  return std::string_view(unescaped_).substr(begin);
}

// The number of the column `name`, registered when new; false when the
// reading already holds kMaxColumns others.
bool ZeekLogReader::FindColumn(std::string_view name, uint32_t* column) {
  const auto found = by_name_.find(name);
  if (found != by_name_.end()) {
    *column = found->second;
    return true;
  }
  // Only new names are refused here; columns already registered are still found when the table is
  // full.
  if (columns_.size() == kMaxColumns) return false;
  Role role = kOther;
  for (int r = 0; r < kRoles; ++r)
    if (name == kRoleColumns[r]) role = static_cast<Role>(r);
  *column = static_cast<uint32_t>(columns_.size());
  columns_.push_back(Column{std::string(name), role});
  // The key must view the stored name, not the argument, whose text may go with the line.
  by_name_.emplace(columns_.back().name, *column);
  return true;
}

void ZeekLogReader::SetValue(uint32_t column, std::string_view value) {
  Column& c = columns_[column];
  // The mark spares a reset of every column for each line. It starts at 0, which no line has as
  // its number.
  if (c.line == counts_.lines) {
    key_twice_ = true;
    return;
  }
  c.line = counts_.lines;
  if (c.role == kOther) {
    others_.emplace_back(column, value);
  } else {
    values_[c.role] = value;
    value_columns_[c.role] = column;
  }
}

// Counts the line as bad; false, for the reader that refuses it.
bool ZeekLogReader::Bad(BadLine kind) {
  // Only the first line of a kind finds the count at 0, so first_bad stays at that line.
  if (counts_.bad[kind]++ == 0) counts_.first_bad[kind] = counts_.lines;
  return false;
}

Status ZeekLogReader::AddFlow() {
  int64_t first;
  int64_t duration = 0;
  // An unset duration stays 0, so the flow ends when it starts. The last test keeps the sum of
  // first and duration within int64.
  if (values_[kTs].empty() || !ReadTimeMicroseconds(values_[kTs], &first) ||
      (!values_[kDuration].empty() && !ReadDecimalMicroseconds(values_[kDuration], &duration)) ||
      duration > INT64_MAX - first) {
    Bad(kBadTime);
    return Status();
  }
  // Before AddItems, which bins the sums that this leaves in flow_.
  if (!ReadSizes()) return Status();
  const int64_t last = first + duration;
  flow_.first_s = first / 1000000;
  flow_.first_us = first % 1000000;
  // A first of 1700000000250000 and a duration of 800000 end at second 1700000001, microsecond
  // 50000.
  flow_.last_s = last / 1000000;
  flow_.last_us = last % 1000000;
  duration_us_ = duration;
  AddItems();
  ++counts_.connections;
  return sink_->Add(flow_);
}

bool ZeekLogReader::ReadSizes() {
  int64_t orig_bytes, resp_bytes, orig_packets, resp_packets;
  // Unset counts read as 0, so a line without any still makes a flow, with 0 packets and 0 bytes.
  if (!ReadCount(values_[kOrigIpBytes], &orig_bytes) ||
      !ReadCount(values_[kRespIpBytes], &resp_bytes) ||
      !ReadCount(values_[kOrigPkts], &orig_packets) ||
      !ReadCount(values_[kRespPkts], &resp_packets) ||
      !SumWithin(orig_bytes, resp_bytes, &flow_.bytes) ||
      !SumWithin(orig_packets, resp_packets, &flow_.packets))
    return Bad(kBadNumber);
  return true;
}

void ZeekLogReader::AddItems() {
  // Zeek names ICMP over IPv6 "icmp" too; the address tells them apart.
  static const struct {
    std::string_view name;
    std::string_view number;
    std::string_view number6;
    Known sport;
    Known dport;
  } kTransports[] = {
      {"tcp", "6", "6", kTcpSport, kTcpDport},
      {"udp", "17", "17", kUdpSport, kUdpDport},
      {"icmp", "1", "58", kIcmpType, kIcmpCode},
  };
  flow_.items.clear();
  AddItem(kIpSrc, values_[kOrigH]);
  AddItem(kIpDst, values_[kRespH]);
  const auto* transport = std::find_if(std::begin(kTransports), std::end(kTransports),
                                       [this](const auto& t) { return t.name == values_[kProto]; });
  if (transport != std::end(kTransports)) {
    const bool ipv6 = values_[kOrigH].find(':') != std::string_view::npos;
    AddItem(transport->sport, values_[kOrigP]);
    AddItem(transport->dport, values_[kRespP]);
    AddItem(kIpProto, ipv6 ? transport->number6 : transport->number);
  } else {
    // A protocol outside the table leaves the meaning of its ports open, so they and the protocol
    // keep their own column names.
    AddColumnItem(kOrigP);
    AddColumnItem(kRespP);
    AddColumnItem(kProto);
  }
  // Relies on tcp being the first entry of kTransports; keep it there.
  if (transport == std::begin(kTransports)) {
    AddItem(kTcpState, values_[kConnState]);
  } else {
    AddColumnItem(kConnState);
  }
  AddItem(kZeekService, values_[kService]);
  AddItem(kZeekHistory, values_[kHistory]);
  // The bins are never empty, so each flow has these three items, "0" included.
  AddItem(kFlowPackets, SizeBin(static_cast<uint64_t>(flow_.packets)));
  AddItem(kFlowBytes, SizeBin(static_cast<uint64_t>(flow_.bytes)));
  AddItem(kFlowDuration, DurationBin(duration_us_));
  for (const auto& [column, value] : others_) flow_.items.push_back({ColumnField(column), value});
}

void ZeekLogReader::AddItem(Known field, std::string_view value) {
  // Unset and empty cells were never stored, so their values are still empty here and give no
  // item.
  if (!value.empty()) flow_.items.push_back({KnownField(field), value});
}

// The role's value under its own column's name, Zeek.<column>.
void ZeekLogReader::AddColumnItem(Role role) {
  if (!values_[role].empty())
    flow_.items.push_back({ColumnField(value_columns_[role]), values_[role]});
}

FieldId ZeekLogReader::KnownField(Known field) {
  // The flag tells a field not asked for yet from one whose id is 0, the initial value.
  if (!has_known_[field]) {
    known_[field] = sink_->Field(kKnownNames[field].protocol, kKnownNames[field].field);
    has_known_[field] = true;
  }
  return known_[field];
}

// The id is kept in the column, so the sink is asked once per column, and only when a value needs
// it.
FieldId ZeekLogReader::ColumnField(uint32_t column) {
  Column& c = columns_[column];
  if (!c.has_field) {
    c.field = sink_->Field("Zeek", c.name);
    c.has_field = true;
  }
  return c.field;
}

}  // namespace vexmor
