/*
 * Sorts records by key within a bounded buffer, spilling sorted runs to a file when they do not
 * fit. Add fills the buffer and WriteRun empties it into a run; Finish then either sorts what is
 * held or merges runs until one set of cursors can cover them all. Next hands out the records in
 * order, from the buffer or from the heap of cursors. Start must come before Add, and Finish ends
 * the adding. Equal keys keep the order they were added in through every stage.
 */
#include "file/spill_sort.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace vexmor {

namespace {

// Stands before each record's key and payload, in the buffer and in the file alike: a key of 3
// bytes and a payload of 5 take 16 in all.
struct RecordSizes {
  uint32_t key;
  uint32_t payload;
};

std::string_view KeyAt(const char* record) {
  RecordSizes sizes;
  // Records follow each other without padding, so the sizes may lie at an unaligned address and
  // are copied out.
  std::memcpy(&sizes, record, sizeof sizes);
  return std::string_view(record + sizeof sizes, sizes.key);
}

}  // namespace

// One run read back record by record. A record's key is held; its payload
// too when it is small, else only its place, and it is read when the record
// is handed out: the cursors of a merge hold little, however large a
// payload is (SQLite 2 values reach a megabyte).
class SpillSort::Cursor {
 public:
  static constexpr uint32_t kHeldPayload = 4 << 10;

  Cursor(const SpillFile* file, const Run& run)
      : file_(file), reader_(file, run.begin, run.end, 32 << 10) {}

  // Reads the next record; *has is false after the last.
  Status Advance(bool* has) {
    *has = reader_.more();
    if (!*has) return Status();
    RecordSizes sizes;
    VEXMOR_RETURN_IF_ERROR(reader_.Read(&sizes, sizeof sizes));
    key_.resize(sizes.key);
    VEXMOR_RETURN_IF_ERROR(reader_.Read(key_.data(), key_.size()));
    payload_size_ = sizes.payload;
    if (payload_size_ <= kHeldPayload) {
      payload_.resize(payload_size_);
      return reader_.Read(payload_.data(), payload_.size());
    }
    // The reader now stands at the payload's first byte. Its place is noted before Skip moves on
    // to the next record, so payload() can fetch it later by offset.
    payload_at_ = reader_.position();
    return reader_.Skip(payload_size_);
  }

  std::string_view key() const { return key_; }
  // The payload, read into *scratch when it is not held.
  Status payload(std::string* scratch, std::string_view* out) const {
    if (payload_size_ <= kHeldPayload) {
      *out = payload_;
      return Status();
    }
    scratch->resize(payload_size_);
    VEXMOR_RETURN_IF_ERROR(file_->ReadAll(payload_at_, scratch->data(), scratch->size()));
    *out = *scratch;
    return Status();
  }

 private:
  const SpillFile* file_;
  SpillReader reader_;
  std::string key_;
  std::string payload_;  // when held
  uint32_t payload_size_ = 0;
  uint64_t payload_at_ = 0;  // when not held
};

SpillSort::SpillSort(const char* what, const char* prefix, size_t buffer_bytes)
    : buffer_bytes_(buffer_bytes), file_(what, prefix) {}

SpillSort::~SpillSort() = default;

Status SpillSort::Start(const std::string& directory) {
  buffer_.clear();
  offsets_.clear();
  runs_.clear();
  cursors_.clear();
  heap_.clear();
  popped_ = -1;
  held_next_ = 0;
  records_ = 0;
  finished_ = false;
  status_ = Status();
  return file_.Create(directory);
}

Status SpillSort::Add(std::string_view key, std::string_view payload) {
  assert(file_.is_open() && !finished_);
  const RecordSizes sizes{static_cast<uint32_t>(key.size()), static_cast<uint32_t>(payload.size())};
  const size_t bytes = sizeof sizes + key.size() + payload.size();
  // A record larger than the whole buffer still goes in, alone, because an empty buffer is never
  // written out. A record's offset thus stays below buffer_bytes_, or is 0.
  if (!buffer_.empty() && buffer_.size() + bytes > buffer_bytes_)
    VEXMOR_RETURN_IF_ERROR(WriteRun());
  offsets_.push_back(static_cast<uint32_t>(buffer_.size()));
  const char* size_bytes = reinterpret_cast<const char*>(&sizes);
  buffer_.insert(buffer_.end(), size_bytes, size_bytes + sizeof sizes);
  buffer_.insert(buffer_.end(), key.begin(), key.end());
  buffer_.insert(buffer_.end(), payload.begin(), payload.end());
  ++records_;
  return Status();
}

void SpillSort::SortBuffer() {
  const char* base = buffer_.data();
  // Only the offsets move; the records stay where they were added. The sort must be stable, as
  // offsets of equal keys start out in the order added.
  std::stable_sort(offsets_.begin(), offsets_.end(),
                   [base](uint32_t a, uint32_t b) { return KeyAt(base + a) < KeyAt(base + b); });
}

// The heap orders the cursors by their records' keys, the earlier run
// first among equal keys, which keeps equal keys in the order added.
bool SpillSort::Later(uint32_t a, uint32_t b) const {
  const int order = cursors_[a]->key().compare(cursors_[b]->key());
  // When runs 0 and 2 both stand at key "k", Later(2, 0) is true and run 0's record comes out
  // first.
  return order > 0 || (order == 0 && a > b);
}

// Writes the buffer's records out as a run, sorted.
Status SpillSort::WriteRun() {
  SortBuffer();
  const char* base = buffer_.data();
  // size() counts bytes still in the file's buffer, so a run's bounds are right before anything is
  // flushed.
  const uint64_t begin = file_.size();
  for (uint32_t offset : offsets_) {
    RecordSizes sizes;
    std::memcpy(&sizes, base + offset, sizeof sizes);
    VEXMOR_RETURN_IF_ERROR(file_.Append(base + offset, sizeof sizes + sizes.key + sizes.payload));
  }
  runs_.push_back(Run{begin, file_.size()});
  buffer_.clear();
  offsets_.clear();
  return Status();
}

Status SpillSort::Finish(bool (*interrupted)()) {
  finished_ = true;
  if (runs_.empty()) {  // every record held: no file needed
    SortBuffer();
    return Status();
  }
  if (!buffer_.empty()) VEXMOR_RETURN_IF_ERROR(WriteRun());
  // Swapped with empty vectors, since clear() would keep the memory through the merge.
  std::vector<char>().swap(buffer_);
  std::vector<uint32_t>().swap(offsets_);
  // The cursors read from the file itself and would miss bytes still held for appending.
  VEXMOR_RETURN_IF_ERROR(file_.Flush());
  while (runs_.size() > kFanIn) {
    std::vector<Run> merged;
    // Groups are taken from neighbouring runs and their results kept in the same order, so a lower
    // index still means records added earlier. If kFanIn were 16, 40 runs would become 3, from
    // groups of 16, 16 and 8. The merged runs go at the file's end, and the old ones stay in the
    // file unused.
    for (size_t first = 0; first < runs_.size(); first += kFanIn) {
      merged.emplace_back();
      VEXMOR_RETURN_IF_ERROR(
          MergeGroup(first, std::min(first + kFanIn, runs_.size()), interrupted, &merged.back()));
    }
    runs_.swap(merged);
  }
  return OpenCursors(0, runs_.size());
}

// Merges the runs [first, end) into one at the file's end.
Status SpillSort::MergeGroup(size_t first, size_t end, bool (*interrupted)(), Run* merged) {
  VEXMOR_RETURN_IF_ERROR(OpenCursors(first, end));
  merged->begin = file_.size();
  std::string_view key, payload;
  for (uint64_t records = 0; Pop(&key, &payload); ++records) {
    // Looked at on the first record and then every 4096th.
    if ((records & 0xfff) == 0 && interrupted()) return Status::Interrupted();
    const RecordSizes sizes{static_cast<uint32_t>(key.size()),
                            static_cast<uint32_t>(payload.size())};
    VEXMOR_RETURN_IF_ERROR(file_.Append(&sizes, sizeof sizes));
    VEXMOR_RETURN_IF_ERROR(file_.Append(key.data(), key.size()));
    VEXMOR_RETURN_IF_ERROR(file_.Append(payload.data(), payload.size()));
  }
  // Pop returns false both at the end and on a failure; only status_ tells a finished run from a
  // broken one.
  VEXMOR_RETURN_IF_ERROR(status_);
  merged->end = file_.size();
  cursors_.clear();
  return file_.Flush();
}

Status SpillSort::OpenCursors(size_t first, size_t end) {
  cursors_.clear();
  heap_.clear();
  popped_ = -1;
  for (size_t r = first; r < end; ++r) {
    cursors_.push_back(std::make_unique<Cursor>(&file_, runs_[r]));
    bool has = false;
    VEXMOR_RETURN_IF_ERROR(cursors_.back()->Advance(&has));
    // The heap holds indexes into cursors_, only of cursors that stand at a record.
    if (has) heap_.push_back(static_cast<uint32_t>(cursors_.size() - 1));
  }
  auto later = [this](uint32_t a, uint32_t b) { return Later(a, b); };
  // The heap functions put the greatest element in front; with `later` as the ordering, that is
  // the smallest key.
  std::make_heap(heap_.begin(), heap_.end(), later);
  return Status();
}

bool SpillSort::Pop(std::string_view* key, std::string_view* payload) {
  auto later = [this](uint32_t a, uint32_t b) { return Later(a, b); };
  if (popped_ >= 0) {
    bool has = false;
    // The cursor popped last moves on only now, because the key given out then, and a held
    // payload, point into it. Both views therefore last until the next call. While it advances it
    // is out of the heap, so its changing key cannot upset the heap's order.
    status_ = cursors_[popped_]->Advance(&has);
    if (!status_.ok()) return false;
    if (has) {
      heap_.push_back(static_cast<uint32_t>(popped_));
      std::push_heap(heap_.begin(), heap_.end(), later);
    }
  }
  if (heap_.empty()) return false;
  std::pop_heap(heap_.begin(), heap_.end(), later);
  popped_ = static_cast<int32_t>(heap_.back());
  heap_.pop_back();
  *key = cursors_[popped_]->key();
  // A large payload is read into payload_, which the next large one overwrites.
  status_ = cursors_[popped_]->payload(&payload_, payload);
  return status_.ok();
}

bool SpillSort::NextHeld(std::string_view* key, std::string_view* payload) {
  if (held_next_ == offsets_.size()) return false;
  // offsets_ is in key order after Finish, so stepping through it gives sorted records; the views
  // point into buffer_ and need no copy.
  const char* record = buffer_.data() + offsets_[held_next_++];
  RecordSizes sizes;
  std::memcpy(&sizes, record, sizeof sizes);
  *key = std::string_view(record + sizeof sizes, sizes.key);
  *payload = std::string_view(record + sizeof sizes + sizes.key, sizes.payload);
  return true;
}

bool SpillSort::Next(std::string_view* key, std::string_view* payload) {
  // After a failure no more records come until Start resets status_, so a broken cursor is not
  // advanced again.
  if (!status_.ok()) return false;
  return runs_.empty() ? NextHeld(key, payload) : Pop(key, payload);
}

}  // namespace vexmor
