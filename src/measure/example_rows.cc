#include "measure/example_rows.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/interrupt.h"
#include "db/staging_file.h"

namespace vexmor {

void ExampleRows::Add(ItemsetTree::Node node, Kind kind, const std::string* id) {
  if (node >= first_.size()) first_.resize(node + 1, -1);
  records_.push_back(Record{id, kind, first_[node], 0});
  first_[node] = static_cast<int32_t>(records_.size() - 1);
}

bool ExampleRows::Start(const std::string& directory) {
  other_.Close();
  directory_ = directory;
  for (Record& record : records_) record.bytes = 0;
  spill_status_ = Status();
  finished_ = false;
  const Status created = spill_.Create(directory);
  return created.ok() || Failed(created);
}

void ExampleRows::Spill(const void* bytes, size_t size) {
  if (!spill_status_.ok()) return;
  Status appended = spill_.Append(bytes, size);
  if (!appended.ok()) spill_status_ = std::move(appended);
}

void ExampleRows::Take(ItemsetTree::Node node, const char* transaction) {
  const size_t length = transaction == nullptr ? 0 : std::strlen(transaction);
  const Header header{0, transaction == nullptr ? -1 : static_cast<int32_t>(length)};
  for (int32_t r = first_[node]; r >= 0; r = records_[r].next) {
    Header mine = header;
    mine.record = static_cast<uint32_t>(r);
    Spill(&mine, sizeof mine);
    Spill(transaction, length);
    records_[r].bytes += sizeof mine + length;
  }
}

bool ExampleRows::Finish() {
  if (spill_status_.ok()) spill_status_ = spill_.Flush();
  finished_ = spill_status_.ok();
  return finished_ || Failed(spill_status_);
}

namespace {

// The ranges that one pass deals examples to: each gathers its bytes in a
// chunk of the buffer and writes them, a chunk at a time, at the place it
// has reached in its range.
class Dealer {
 public:
  Dealer(SpillFile* file, size_t ranges, size_t chunk_bytes)
      : file_(file), chunk_(chunk_bytes), chunks_(ranges * chunk_bytes), fill_(ranges, 0),
        place_(ranges, 0) {}

  void Start(size_t range, uint64_t offset) { place_[range] = offset; }

  Status Put(size_t range, const void* bytes, size_t size) {
    const char* from = static_cast<const char*>(bytes);
    while (size > 0) {
      if (fill_[range] == chunk_) VEXMOR_RETURN_IF_ERROR(Flush(range));
      const size_t take = std::min(size, chunk_ - fill_[range]);
      std::memcpy(chunks_.data() + range * chunk_ + fill_[range], from, take);
      fill_[range] += take;
      from += take;
      size -= take;
    }
    return Status();
  }

  Status FlushAll() {
    for (size_t range = 0; range < fill_.size(); ++range) VEXMOR_RETURN_IF_ERROR(Flush(range));
    return Status();
  }

 private:
  Status Flush(size_t range) {
    VEXMOR_RETURN_IF_ERROR(
        file_->WriteAt(place_[range], chunks_.data() + range * chunk_, fill_[range]));
    place_[range] += fill_[range];
    fill_[range] = 0;
    return Status();
  }

  SpillFile* file_;
  size_t chunk_;
  std::vector<char> chunks_;
  std::vector<size_t> fill_;
  std::vector<uint64_t> place_;
};

}  // namespace

bool ExampleRows::Write(StagingFile* rules, StagingFile* itemsets, const InterruptWatch& watch) {
  assert(finished_);
  files_[kRule] = rules;
  files_[kItemset] = itemsets;
  watch_ = &watch;
  runs_ = CutRuns();
  if (runs_.empty()) return true;
  if (runs_.size() > 1) {
    const Status created = other_.Create(directory_);
    if (!created.ok()) return Failed(created);
  }
  run_of_.resize(records_.size());
  for (size_t r = 0; r < runs_.size(); ++r)
    for (size_t record = runs_[r].first; record < runs_[r].end; ++record)
      run_of_[record] = static_cast<uint32_t>(r);
  return StageRange(Range{0, runs_.size()}, &spill_, &other_);
}

// Runs of records, each as many as fit the buffer (at least one: a record
// whose examples need more is staged straight from the file); records
// without examples are left out.
std::vector<ExampleRows::Run> ExampleRows::CutRuns() const {
  std::vector<Run> runs;
  uint64_t offset = 0;
  for (size_t begin = 0; begin < records_.size();) {
    size_t end = begin;
    uint64_t bytes = 0;
    while (end < records_.size() && (end == begin || bytes + records_[end].bytes <= buffer_bytes_))
      bytes += records_[end++].bytes;
    if (bytes > 0) runs.push_back(Run{begin, end, offset, bytes});
    offset += bytes;
    begin = end;
  }
  return runs;
}

// The examples of the range lie in `from` at the place the sorted runs
// take, in any order; a lone run is staged from there, more are dealt out
// to `other` by part first, and each part is staged in turn.
bool ExampleRows::StageRange(const Range& range, SpillFile* from, SpillFile* other) {
  if (range.end - range.begin == 1) return StageRun(runs_[range.begin], *from);
  std::vector<Range> parts;
  if (!Deal(range, *from, other, &parts)) return false;
  for (const Range& part : parts)
    if (!StageRange(part, other, from)) return false;
  return true;
}

// Parts of about equal bytes (a run larger than a part's share alone), at
// most kFanOut + 1 of them, and always more than one.
bool ExampleRows::Deal(const Range& range, const SpillFile& from, SpillFile* other,
                       std::vector<Range>* parts) {
  const Run& last = runs_[range.end - 1];
  const uint64_t begin = runs_[range.begin].offset;
  const uint64_t end = last.offset + last.bytes;
  const uint64_t share = 2 * (end - begin) / kFanOut + 1;
  std::vector<uint32_t> part_of(range.end - range.begin);
  uint64_t bytes = 0;
  for (size_t r = range.begin; r < range.end; ++r) {
    if (r == range.begin || (bytes > 0 && bytes + runs_[r].bytes > share)) {
      parts->push_back(Range{r, r});
      bytes = 0;
    }
    bytes += runs_[r].bytes;
    parts->back().end = r + 1;
    part_of[r - range.begin] = static_cast<uint32_t>(parts->size() - 1);
  }
  Dealer dealer(other, parts->size(), std::max<size_t>(buffer_bytes_ / kFanOut, 1));
  for (size_t p = 0; p < parts->size(); ++p) dealer.Start(p, runs_[(*parts)[p].begin].offset);
  SpillReader reader(&from, begin, end);
  for (Header header; reader.more();) {
    if (watch_->Interrupted()) return false;
    Status done = reader.Read(&header, sizeof header);
    if (!done.ok()) return Failed(done);
    const size_t length = header.length < 0 ? 0 : static_cast<size_t>(header.length);
    transaction_.resize(length);
    const size_t part = part_of[run_of_[header.record] - range.begin];
    done = reader.Read(&transaction_[0], length);
    if (done.ok()) done = dealer.Put(part, &header, sizeof header);
    if (done.ok()) done = dealer.Put(part, transaction_.data(), length);
    if (!done.ok()) return Failed(done);
  }
  const Status flushed = dealer.FlushAll();
  return flushed.ok() || Failed(flushed);
}

// The examples of the run are placed in the buffer at their record's
// place, then staged in order. A lone record (whose examples may exceed the
// buffer) is staged as read.
bool ExampleRows::StageRun(const Run& run, const SpillFile& from) {
  const bool lone = run.end - run.first == 1;
  std::vector<uint64_t> place(run.end - run.first);
  uint64_t size = 0;
  for (size_t r = run.first; r < run.end; ++r) {
    place[r - run.first] = size;
    size += records_[r].bytes;
  }
  if (!lone) buffer_.resize(size);
  SpillReader reader(&from, run.offset, run.offset + run.bytes);
  for (Header header; reader.more();) {
    if (watch_->Interrupted()) return false;
    Status read = reader.Read(&header, sizeof header);
    if (!read.ok()) return Failed(read);
    const size_t length = header.length < 0 ? 0 : static_cast<size_t>(header.length);
    if (lone) {
      transaction_.resize(length);
      read = reader.Read(&transaction_[0], length);
      if (!read.ok()) return Failed(read);
      WriteRow(header, transaction_.c_str());
      continue;
    }
    char* at = buffer_.data() + place[header.record - run.first];
    std::memcpy(at, &header, sizeof header);
    read = reader.Read(at + sizeof header, length);
    if (!read.ok()) return Failed(read);
    place[header.record - run.first] += sizeof header + length;
  }
  for (size_t at = 0; !lone && at < size;) {
    if (watch_->Interrupted()) return false;
    Header header;
    std::memcpy(&header, buffer_.data() + at, sizeof header);
    at += sizeof header;
    WriteRow(header, buffer_.data() + at);
    at += header.length < 0 ? 0 : static_cast<size_t>(header.length);
  }
  return true;
}

void ExampleRows::WriteRow(const Header& header, const char* transaction) {
  const Record& record = records_[header.record];
  StagingFile* file = files_[record.kind];
  file->Text(*record.id);
  if (header.length < 0)
    file->Verbatim("\\N");
  else
    file->Text(std::string_view(transaction, static_cast<size_t>(header.length)));
  file->EndRow();
}

// The first failure is the one kept: a later one follows from it.
bool ExampleRows::Failed(const Status& status) {
  if (failure_.ok()) failure_ = status;
  return false;
}

}  // namespace vexmor
