/*
 * Rounds a transaction's byte counts and writes the transaction as one line of space-ended items.
 * BeginTransaction must come first, then WriteItem for each element, then EndTransaction, which
 * alone ends the line; nothing here checks that order. Texts pass through WriteText, which keeps a
 * line end inside a value from splitting the transaction.
 */
#include "capture/transaction_writer.h"

#include <cstring>
#include <limits>

#include "base/number_text.h"
#include "file/output_file.h"

PacketFigures ComputePacketFigures(const char* bytes_count,
                                   const char* packets_count) {
  PacketFigures figures;
  if (bytes_count == nullptr) return figures;
  const int64_t bytes = LeadingInteger(bytes_count);
  figures.has_bytes = true;
  // With 1239 bytes and 3 packets, bytes becomes 1230, and per_packet goes from 413 to 410.
  figures.bytes = (bytes / 10) * 10;
  if (packets_count == nullptr) return figures;
  const int64_t packets = LeadingInteger(packets_count);
  if (packets == 0) return figures;
  // The smallest int64_t divided by -1 overflows, which is undefined behaviour, so the largest
  // value is used instead.
  const int64_t per_packet =
      (packets == -1 && bytes == std::numeric_limits<int64_t>::min())
          ? std::numeric_limits<int64_t>::max()
          : bytes / packets;
  figures.has_per_packet = true;
  figures.per_packet = (per_packet / 10) * 10;
  return figures;
}

TransactionWriter::TransactionWriter(OutputFile* file)
    : file_(file), blank_texts_(0), untyped_items_(0) {}

void TransactionWriter::BeginTransaction(const char* duration,
                                         const PacketFigures& figures,
                                         const char* packets_count) {
  file_->Write("Packet.det:");
  WriteText(duration);
  file_->Write(" Packet.byt:");
  if (figures.has_bytes) file_->WriteDecimal(figures.bytes);
  file_->Write(" Packet.pkt:");
  WriteText(packets_count);
  file_->Write(" Packet.bpp:");
  if (figures.has_per_packet) file_->WriteDecimal(figures.per_packet);
  file_->Put(' ');
}

void TransactionWriter::WriteItem(const char* protocol, const char* field,
                                  const char* value) {
  if (protocol == nullptr && field == nullptr) ++untyped_items_;
  WriteText(protocol);
  file_->Put('.');
  WriteText(field);
  file_->Put(':');
  WriteText(value);
  file_->Put(' ');
}

void TransactionWriter::EndTransaction() { file_->WriteLineEnd(); }

void TransactionWriter::WriteText(const char* text) {
  if (text == nullptr) return;
  // Stops at the first space, CR or LF; reaching the NUL means there is none, and the text goes
  // out in one write.
  const size_t plain = std::strcspn(text, " \r\n");
  if (text[plain] == '\0') {
    file_->Write(std::string_view(text, plain));
    return;
  }
  // Counts the text once, however many blanks it holds; a CR LF pair becomes two spaces.
  ++blank_texts_;
  for (const char* p = text; *p != '\0'; ++p)
    file_->Put(*p == '\r' || *p == '\n' ? ' ' : *p);
}
