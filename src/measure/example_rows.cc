#include "measure/example_rows.h"

#include <unistd.h>

#include <cstring>
#include <string_view>

#include "base/log.h"
#include "db/staging_file.h"
#include "file/temp_file.h"

namespace vexmor {

ExampleRows::~ExampleRows() { Close(); }

void ExampleRows::Close() {
  if (spill_ != nullptr) std::fclose(spill_);
  spill_ = nullptr;
}

void ExampleRows::Add(ItemsetTree::Node node, Kind kind, const std::string* id) {
  if (node >= first_.size()) first_.resize(node + 1, -1);
  records_.push_back(Record{id, kind, first_[node], 0});
  first_[node] = static_cast<int32_t>(records_.size() - 1);
}

// The spill file's name goes at once, so that nothing is left behind
// however the run ends.
bool ExampleRows::Start(const std::string& directory) {
  Close();
  directory_ = directory;
  for (Record& record : records_) record.bytes = 0;
  std::string path;
  const int fd = CreateTempFile(directory, "exam", &path);
  if (fd < 0) return false;
  unlink(path.c_str());
  spill_ = fdopen(fd, "w+b");
  if (spill_ != nullptr) return true;
  close(fd);
  return Failed("opening");
}

void ExampleRows::Take(ItemsetTree::Node node, const char* transaction) {
  const size_t length = transaction == nullptr ? 0 : std::strlen(transaction);
  const Header header{0, transaction == nullptr ? -1 : static_cast<int32_t>(length)};
  for (int32_t r = first_[node]; r >= 0; r = records_[r].next) {
    Header mine = header;
    mine.record = static_cast<uint32_t>(r);
    std::fwrite(&mine, sizeof mine, 1, spill_);
    // A NULL ID has no bytes, and fwrite must not be handed a null buffer.
    if (length > 0) std::fwrite(transaction, 1, length, spill_);
    records_[r].bytes += sizeof mine + length;
  }
}

// Runs of records, each as many as fit the buffer (at least one: a record
// whose examples need more is staged straight from the spill file).
bool ExampleRows::Write(StagingFile* rules, StagingFile* itemsets) {
  if (std::fflush(spill_) != 0 || std::ferror(spill_)) return Failed("writing");
  StagingFile* files[2] = {rules, itemsets};
  for (size_t begin = 0; begin < records_.size();) {
    size_t end = begin;
    uint64_t bytes = 0;
    while (end < records_.size() && (end == begin || bytes + records_[end].bytes <= buffer_bytes_))
      bytes += records_[end++].bytes;
    if (bytes > 0 && !WriteRun(begin, end, files)) return false;
    begin = end;
  }
  return true;
}

// The spill file is read from the start: the examples of the run are
// placed in the buffer at their record's place, then staged in order. A
// lone record (whose examples may exceed the buffer) is staged as read.
bool ExampleRows::WriteRun(size_t begin, size_t end, StagingFile* files[2]) {
  const bool lone = end - begin == 1;
  std::vector<uint64_t> place(end - begin);
  uint64_t size = 0;
  for (size_t r = begin; r < end; ++r) {
    place[r - begin] = size;
    size += records_[r].bytes;
  }
  if (!lone) buffer_.resize(size);
  if (std::fseek(spill_, 0, SEEK_SET) != 0) return Failed("reading");
  for (Header header; std::fread(&header, sizeof header, 1, spill_) == 1;) {
    const size_t length = header.length < 0 ? 0 : static_cast<size_t>(header.length);
    // Other records' examples are read past, not sought past: a seek
    // would drop the stream's buffer.
    if (header.record < begin || header.record >= end || lone) {
      transaction_.resize(length);
      if (std::fread(&transaction_[0], 1, length, spill_) != length) return Failed("reading");
      if (lone && header.record == begin) WriteRow(header, transaction_.c_str(), files);
      continue;
    }
    char* at = buffer_.data() + place[header.record - begin];
    std::memcpy(at, &header, sizeof header);
    if (std::fread(at + sizeof header, 1, length, spill_) != length) return Failed("reading");
    place[header.record - begin] += sizeof header + length;
  }
  if (std::ferror(spill_)) return Failed("reading");
  for (size_t at = 0; !lone && at < size;) {
    Header header;
    std::memcpy(&header, buffer_.data() + at, sizeof header);
    at += sizeof header;
    WriteRow(header, buffer_.data() + at, files);
    at += header.length < 0 ? 0 : static_cast<size_t>(header.length);
  }
  return true;
}

void ExampleRows::WriteRow(const Header& header, const char* transaction,
                           StagingFile* files[2]) {
  const Record& record = records_[header.record];
  StagingFile* file = files[record.kind];
  file->Text(*record.id);
  if (header.length < 0)
    file->Verbatim("\\N");
  else
    file->Text(std::string_view(transaction, static_cast<size_t>(header.length)));
  file->EndRow();
}

bool ExampleRows::Failed(const char* what) {
  LogError("%s the examples' spill file in '%s' failed", what, directory_.c_str());
  return false;
}

}  // namespace vexmor
