#include "measure/example_rows.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/interrupt.h"
#include "db/staging_file.h"
#include "file/temp_file.h"

namespace vexmor {

ExampleRows::~ExampleRows() { Close(); }

void ExampleRows::Close() {
  if (spill_ != nullptr) std::fclose(spill_);
  spill_ = nullptr;
  if (other_ >= 0) close(other_);
  other_ = -1;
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
  spill_error_ = 0;
  finished_ = false;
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
    // A NULL ID has no bytes, and fwrite must not be handed a null buffer.
    if ((std::fwrite(&mine, sizeof mine, 1, spill_) != 1 ||
         (length > 0 && std::fwrite(transaction, 1, length, spill_) != length)) &&
        spill_error_ == 0)
      spill_error_ = errno;
    records_[r].bytes += sizeof mine + length;
  }
}

bool ExampleRows::Finish() {
  if (spill_error_ == 0 && std::fflush(spill_) != 0) spill_error_ = errno;
  finished_ = spill_error_ == 0 && !std::ferror(spill_);
  if (finished_) return true;
  errno = spill_error_;
  return Failed("writing");
}

namespace {

// Reads [begin, end) of a file front to back through a buffer of its own.
class RangeReader {
 public:
  RangeReader(int fd, uint64_t begin, uint64_t end)
      : fd_(fd), at_(begin), end_(end), buffer_(kBufferBytes) {}

  // False once every byte was read.
  bool more() const { return pos_ < len_ || at_ < end_; }

  // Copies the next `n` bytes to `out`; false when the file fails or holds
  // fewer.
  bool Read(void* out, size_t n) {
    char* to = static_cast<char*>(out);
    while (n > 0) {
      if (pos_ == len_ && !Refill()) return false;
      const size_t take = std::min(n, len_ - pos_);
      std::memcpy(to, buffer_.data() + pos_, take);
      pos_ += take;
      to += take;
      n -= take;
    }
    return true;
  }

 private:
  static constexpr size_t kBufferBytes = 64 << 10;

  bool Refill() {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kBufferBytes, end_ - at_));
    if (want == 0) return false;
    ssize_t got;
    do {
      got = pread(fd_, buffer_.data(), want, static_cast<off_t>(at_));
    } while (got < 0 && errno == EINTR);
    if (got == 0) errno = EIO;  // the file holds fewer bytes than it was given
    if (got <= 0) return false;
    at_ += static_cast<uint64_t>(got);
    pos_ = 0;
    len_ = static_cast<size_t>(got);
    return true;
  }

  int fd_;
  uint64_t at_;
  uint64_t end_;
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t len_ = 0;
};

bool WriteAt(int fd, const char* bytes, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t put = pwrite(fd, bytes, size, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = ENOSPC;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<size_t>(put);
    offset += static_cast<uint64_t>(put);
  }
  return true;
}

// The ranges that one pass deals examples to: each gathers its bytes in a
// chunk of the buffer and writes them, a chunk at a time, at the place it
// has reached in its range.
class Dealer {
 public:
  Dealer(int fd, size_t ranges, size_t chunk_bytes)
      : fd_(fd), chunk_(chunk_bytes), chunks_(ranges * chunk_bytes), fill_(ranges, 0),
        place_(ranges, 0) {}

  void Start(size_t range, uint64_t offset) { place_[range] = offset; }

  bool Put(size_t range, const void* bytes, size_t size) {
    const char* from = static_cast<const char*>(bytes);
    while (size > 0) {
      if (fill_[range] == chunk_ && !Flush(range)) return false;
      const size_t take = std::min(size, chunk_ - fill_[range]);
      std::memcpy(chunks_.data() + range * chunk_ + fill_[range], from, take);
      fill_[range] += take;
      from += take;
      size -= take;
    }
    return true;
  }

  bool FlushAll() {
    for (size_t range = 0; range < fill_.size(); ++range)
      if (!Flush(range)) return false;
    return true;
  }

 private:
  bool Flush(size_t range) {
    if (!WriteAt(fd_, chunks_.data() + range * chunk_, fill_[range], place_[range])) return false;
    place_[range] += fill_[range];
    fill_[range] = 0;
    return true;
  }

  int fd_;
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
    std::string path;
    other_ = CreateTempFile(directory_, "exam", &path);
    if (other_ < 0) return false;
    unlink(path.c_str());
  }
  run_of_.resize(records_.size());
  for (size_t r = 0; r < runs_.size(); ++r)
    for (size_t record = runs_[r].first; record < runs_[r].end; ++record)
      run_of_[record] = static_cast<uint32_t>(r);
  return StageRange(Range{0, runs_.size()}, fileno(spill_), other_);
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
bool ExampleRows::StageRange(const Range& range, int from, int other) {
  if (range.end - range.begin == 1) return StageRun(runs_[range.begin], from);
  std::vector<Range> parts;
  if (!Deal(range, from, other, &parts)) return false;
  for (const Range& part : parts)
    if (!StageRange(part, other, from)) return false;
  return true;
}

// Parts of about equal bytes (a run larger than a part's share alone), at
// most kFanOut + 1 of them, and always more than one.
bool ExampleRows::Deal(const Range& range, int from, int other, std::vector<Range>* parts) {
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
  RangeReader reader(from, begin, end);
  for (Header header; reader.more();) {
    if (watch_->Interrupted()) return false;
    if (!reader.Read(&header, sizeof header)) return Failed("reading");
    const size_t length = header.length < 0 ? 0 : static_cast<size_t>(header.length);
    transaction_.resize(length);
    if (!reader.Read(&transaction_[0], length)) return Failed("reading");
    const size_t part = part_of[run_of_[header.record] - range.begin];
    if (!dealer.Put(part, &header, sizeof header) || !dealer.Put(part, transaction_.data(), length))
      return Failed("writing");
  }
  return dealer.FlushAll() || Failed("writing");
}

// The examples of the run are placed in the buffer at their record's
// place, then staged in order. A lone record (whose examples may exceed the
// buffer) is staged as read.
bool ExampleRows::StageRun(const Run& run, int from) {
  const bool lone = run.end - run.first == 1;
  std::vector<uint64_t> place(run.end - run.first);
  uint64_t size = 0;
  for (size_t r = run.first; r < run.end; ++r) {
    place[r - run.first] = size;
    size += records_[r].bytes;
  }
  if (!lone) buffer_.resize(size);
  RangeReader reader(from, run.offset, run.offset + run.bytes);
  for (Header header; reader.more();) {
    if (watch_->Interrupted()) return false;
    if (!reader.Read(&header, sizeof header)) return Failed("reading");
    const size_t length = header.length < 0 ? 0 : static_cast<size_t>(header.length);
    if (lone) {
      transaction_.resize(length);
      if (!reader.Read(&transaction_[0], length)) return Failed("reading");
      WriteRow(header, transaction_.c_str());
      continue;
    }
    char* at = buffer_.data() + place[header.record - run.first];
    std::memcpy(at, &header, sizeof header);
    if (!reader.Read(at + sizeof header, length)) return Failed("reading");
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

// Every caller fails just after the call whose errno tells why.
bool ExampleRows::Failed(const char* what) {
  if (failure_.ok())
    failure_ = Status::SystemFailure(errno, "%s the examples' spill file in '%s' failed", what,
                                     directory_.c_str());
  return false;
}

}  // namespace vexmor
