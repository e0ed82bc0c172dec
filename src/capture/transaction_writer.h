// Writes transaction lines in the form apriori reads: one line per
// transaction, every item "<protocol>.<field>:<value>" followed by one space.
#ifndef VEXMOR_CAPTURE_TRANSACTION_WRITER_H_
#define VEXMOR_CAPTURE_TRANSACTION_WRITER_H_

#include <cstdint>

class OutputFile;

// The computed Packet values of one transaction. A value that cannot be
// computed (a NULL count, a zero packet count) is absent and written empty.
struct PacketFigures {
  bool has_bytes = false;        // Packet.byt
  int64_t bytes = 0;
  bool has_per_packet = false;   // Packet.bpp
  int64_t per_packet = 0;
};

// Packet.byt is the byte count truncated to a multiple of ten; Packet.bpp
// the untruncated byte count divided by the packet count, truncated to a
// multiple of ten. Counts are read like atoi reads them; division truncates
// toward zero.
PacketFigures ComputePacketFigures(const char* bytes_count,
                                   const char* packets_count);

class TransactionWriter {
 public:
  explicit TransactionWriter(OutputFile* file);

  // Starts a line with the four Packet items. `duration` and
  // `packets_count` are written as the engine's text; null writes nothing.
  void BeginTransaction(const char* duration, const PacketFigures& figures,
                        const char* packets_count);
  // One element item; a null part is written as empty text.
  void WriteItem(const char* protocol, const char* field, const char* value);
  void EndTransaction();

  // How many texts held a space or a line end. A line end is written as a
  // space, so that it cannot split the transaction; apriori reads either
  // as an item separator.
  int64_t blank_texts() const { return blank_texts_; }

  // How many items had neither a protocol nor a field name: element rows
  // whose Type_ID has no Field_Type row.
  int64_t untyped_items() const { return untyped_items_; }

 private:
  void WriteText(const char* text);

  OutputFile* file_;
  int64_t blank_texts_;
  int64_t untyped_items_;
};

#endif  // VEXMOR_CAPTURE_TRANSACTION_WRITER_H_
