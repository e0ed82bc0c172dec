// The lines of the transaction file, in the form apriori reads: one line per
// transaction, the four Packet items and then one item per element row,
// each "<protocol>.<field>:<value>" followed by one space. Names and values
// go through the item-text encoding (base/item_text.h), so that apriori
// hands every byte back.
//
// The writers take any sink with Write(std::string_view) and Put(char): the
// transaction file itself, or a block's buffer of element items.
#ifndef VEXMOR_CAPTURE_TRANSACTION_LINE_H_
#define VEXMOR_CAPTURE_TRANSACTION_LINE_H_

#include <cstdint>
#include <iterator>
#include <string_view>

#include "base/item_text.h"
#include "base/number_text.h"
#include "db/catalogue_merge.h"

namespace vexmor {

// The Packet pseudo-fields, in the order of a line's head: the catalogue
// rows that command c adds under the protocol "Packet", and the prefix
// "Packet.<name>:" of each head item. Renaming one here renames both, so the
// import always finds the head items' field ids.
struct PacketField {
  const char* name;
  std::string_view item_prefix;
};
constexpr char kPacketProtocol[] = "Packet";
constexpr PacketField kPacketFields[] = {
    {"det", "Packet.det:"},  // the duration, as the capture holds it
    {"byt", "Packet.byt:"},  // the byte count
    {"pkt", "Packet.pkt:"},  // the packet count, as the capture holds it
    {"bpp", "Packet.bpp:"},  // bytes per packet
};

// The Packet pseudo-fields as the catalogue rows that c and d merge in.
constexpr CatalogueName kPacketCatalogueNames[] = {
    {kPacketProtocol, kPacketFields[0].name},
    {kPacketProtocol, kPacketFields[1].name},
    {kPacketProtocol, kPacketFields[2].name},
    {kPacketProtocol, kPacketFields[3].name},
};
static_assert(std::size(kPacketCatalogueNames) == std::size(kPacketFields),
              "every Packet pseudo-field is a catalogue row");

namespace transaction_line_internal {

constexpr bool IsItemPrefix(const PacketField& field) {
  const std::string_view protocol = kPacketProtocol;
  const std::string_view name = field.name;
  const std::string_view prefix = field.item_prefix;
  return prefix.size() == protocol.size() + name.size() + 2 &&
         prefix.substr(0, protocol.size()) == protocol && prefix[protocol.size()] == '.' &&
         prefix.substr(protocol.size() + 1, name.size()) == name && prefix.back() == ':';
}

}  // namespace transaction_line_internal

static_assert(transaction_line_internal::IsItemPrefix(kPacketFields[0]) &&
                  transaction_line_internal::IsItemPrefix(kPacketFields[1]) &&
                  transaction_line_internal::IsItemPrefix(kPacketFields[2]) &&
                  transaction_line_internal::IsItemPrefix(kPacketFields[3]),
              "a head item's prefix is \"Packet.<name>:\"");

// The computed Packet values of one transaction. A value that cannot be
// computed (a NULL count, a zero packet count) is absent and written empty.
struct PacketFigures {
  bool has_bytes = false;  // Packet.byt
  int64_t bytes = 0;
  bool has_per_packet = false;  // Packet.bpp
  int64_t per_packet = 0;
};

// Packet.byt is the byte count truncated to a multiple of ten; Packet.bpp
// the untruncated byte count divided by the packet count, truncated to a
// multiple of ten. Counts are read like atoi reads them; division truncates
// toward zero.
PacketFigures ComputePacketFigures(const char* bytes_count, const char* packets_count);

// What the export met in the element rows it wrote, for its warnings.
struct ItemCounts {
  int64_t untyped = 0;   // no protocol and no field: a Type_ID without catalogue row
  int64_t too_long = 0;  // longer than apriori keeps whole
};

// apriori's classic release cuts items longer than this (the newer one at
// 1,024 bytes); such an item cannot come back whole.
constexpr size_t kLongestWholeItem = 256;

namespace transaction_line_internal {

// A null text is written as empty text.
template <typename Sink>
size_t WriteText(const char* text, ItemText kind, Sink* sink) {
  return text == nullptr ? 0 : WriteItemText(text, kind, sink);
}

template <typename Sink>
void WriteDecimal(int64_t value, Sink* sink) {
  char digits[kMaxDecimalLength];
  sink->Write(std::string_view(digits, FormatDecimal(value, digits)));
}

// The engine rounds a duration between -0.5 and 0 seconds (an end stored
// just before the start) to the text "-0"; it is written as 0, so that one
// duration never makes two items. Every other text passes as it is.
inline const char* DurationText(const char* duration) {
  return duration != nullptr && duration[0] == '-' && duration[1] == '0' && duration[2] == '\0'
             ? "0"
             : duration;
}

}  // namespace transaction_line_internal

// The head of a transaction's line: the four Packet items, each followed
// by one space, from the engine's texts of the transaction's row (the
// duration's "-0" written as 0).
template <typename Sink>
void WriteLineHead(const char* duration, const char* bytes_count, const char* packets_count,
                   Sink* sink) {
  using namespace transaction_line_internal;
  const PacketFigures figures = ComputePacketFigures(bytes_count, packets_count);
  sink->Write(kPacketFields[0].item_prefix);
  WriteText(DurationText(duration), ItemText::kValue, sink);
  sink->Put(' ');
  sink->Write(kPacketFields[1].item_prefix);
  if (figures.has_bytes) WriteDecimal(figures.bytes, sink);
  sink->Put(' ');
  sink->Write(kPacketFields[2].item_prefix);
  WriteText(packets_count, ItemText::kValue, sink);
  sink->Put(' ');
  sink->Write(kPacketFields[3].item_prefix);
  if (figures.has_per_packet) WriteDecimal(figures.per_packet, sink);
  sink->Put(' ');
}

// One element item and its space.
template <typename Sink>
void WriteItem(const char* protocol, const char* field, const char* value, Sink* sink,
               ItemCounts* counts) {
  using namespace transaction_line_internal;
  if (protocol == nullptr && field == nullptr) ++counts->untyped;
  size_t length = WriteText(protocol, ItemText::kName, sink);
  sink->Put('.');
  length += WriteText(field, ItemText::kName, sink);
  sink->Put(':');
  length += WriteText(value, ItemText::kValue, sink) + 2;
  sink->Put(' ');
  if (length > kLongestWholeItem) ++counts->too_long;
}

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_TRANSACTION_LINE_H_
