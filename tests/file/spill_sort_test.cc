#include "file/spill_sort.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/interrupt.h"
#include "test_util.h"

namespace vexmor {

namespace {

bool NeverInterrupted() { return false; }

using Record = std::pair<std::string, std::string>;

// Records of few distinct keys (some the start of others, some with bytes
// above 0x7f), each payload its place among the records added.
std::vector<Record> MakeRecords(size_t count) {
  const std::string keys[] = {"", "7", "07", "7a", "\xff", "b", std::string("a\0b", 3), "a"};
  std::mt19937 random(7);
  std::vector<Record> records;
  for (size_t i = 0; i < count; ++i)
    records.emplace_back(keys[random() % std::size(keys)], std::to_string(i));
  return records;
}

// The model: a sort by key as bytes, equal keys in the order added.
std::vector<Record> Sorted(std::vector<Record> records) {
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return std::lexicographical_compare(
        a.first.begin(), a.first.end(), b.first.begin(), b.first.end(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
  });
  return records;
}

std::vector<Record> SortThrough(SpillSort* sort, const std::string& directory,
                                const std::vector<Record>& records) {
  EXPECT_TRUE(sort->Start(directory).ok());
  for (const Record& record : records) EXPECT_TRUE(sort->Add(record.first, record.second).ok());
  const Status finished = sort->Finish(NeverInterrupted);
  EXPECT_TRUE(finished.ok()) << finished.message();
  std::vector<Record> out;
  std::string_view key, payload;
  while (sort->Next(&key, &payload)) out.emplace_back(std::string(key), std::string(payload));
  EXPECT_TRUE(sort->status().ok()) << sort->status().message();
  return out;
}

// Held in memory, in one run of the file, in fewer runs than one merge
// takes, and in so many that they are merged in groups first (a buffer of
// 64 bytes holds about 5 records: 3,000 records make some 600 runs).
TEST(SpillSortTest, RecordsComeBackByKeyEqualKeysInTheOrderAdded) {
  TempDir dir;
  for (const auto& [count, buffer] : std::vector<std::pair<size_t, size_t>>{
           {0, 1 << 20}, {1000, 1 << 20}, {1000, 256}, {3000, 64}, {3000, 1}}) {
    SCOPED_TRACE(std::to_string(count) + " records, buffer " + std::to_string(buffer));
    SpillSort sort("the test's spill file", "test", buffer);
    const std::vector<Record> records = MakeRecords(count);
    EXPECT_EQ(SortThrough(&sort, dir.path(), records), Sorted(records));
    EXPECT_EQ(sort.records(), count);
    // A second sort on the same object forgets the first.
    const std::vector<Record> again = MakeRecords(count / 2);
    EXPECT_EQ(SortThrough(&sort, dir.path(), again), Sorted(again));
  }
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

// Payloads of any size come back whole, through merges in groups too, and
// a merge holds no payload of its runs beyond one: 60 runs of a 200 kB
// payload each take less memory (their read buffers) than twenty payloads.
TEST(SpillSortTest, LargePayloadsComeBackWholeAndAreNotHeldByTheMerge) {
  TempDir dir;
  const auto allocated = [] {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
  };
  const size_t sizes[] = {0, 4095, 4096, 4097, 200000};
  for (const size_t count : {60, 300}) {
    SCOPED_TRACE(std::to_string(count) + " records");
    std::vector<Record> records = MakeRecords(count);
    for (size_t i = 0; i < count; ++i)
      records[i].second = std::string(count == 60 ? 200000 : sizes[i % std::size(sizes)],
                                      static_cast<char>('a' + i % 26)) +
                          std::to_string(i);
    const std::vector<Record> expected = Sorted(records);
    SpillSort sort("the test's spill file", "test", 64);
    ASSERT_TRUE(sort.Start(dir.path()).ok());
    for (const Record& record : records) ASSERT_TRUE(sort.Add(record.first, record.second).ok());
    const size_t before = allocated();
    ASSERT_TRUE(sort.Finish(NeverInterrupted).ok());
    std::string_view key, payload;
    size_t next = 0;
    size_t held = 0;
    while (sort.Next(&key, &payload)) {
      held = std::max(held, allocated());
      ASSERT_LT(next, expected.size());
      EXPECT_EQ(key, expected[next].first);
      EXPECT_TRUE(payload == expected[next].second) << "record " << next;
      ++next;
    }
    ASSERT_TRUE(sort.status().ok()) << sort.status().message();
    EXPECT_EQ(next, expected.size());
    if (count == 60 && held > before) {
      EXPECT_LT(held - before, size_t{4000000});
    }
  }
}

// A signal while runs are merged in groups stops Finish; runs that one
// merge takes need no merge before they are read, so nothing polls there.
TEST(SpillSortTest, AnInterruptStopsTheMergesInGroups) {
  TempDir dir;
  for (const auto& [count, stopped] :
       std::vector<std::pair<size_t, bool>>{{3000, true}, {200, false}}) {
    SCOPED_TRACE(std::to_string(count) + " records");
    SpillSort sort("the test's spill file", "test", 64);
    ASSERT_TRUE(sort.Start(dir.path()).ok());
    for (const Record& record : MakeRecords(count))
      ASSERT_TRUE(sort.Add(record.first, record.second).ok());
    const Status finished = sort.Finish([] { return true; });
    EXPECT_EQ(finished.interrupted(), stopped) << finished.message();
    EXPECT_EQ(finished.ok(), !stopped) << finished.message();
  }
}

// A spill file that cannot grow fails the sort with the file's name and
// directory; one that cannot be made, with the directory's reason.
TEST(SpillSortTest, FailuresNameTheFile) {
  TempDir dir;
  SpillSort sort("the test's spill file", "test", 64);
  ASSERT_TRUE(sort.Start(dir.path()).ok());
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 1000;
  IgnoreWriteSignals();  // as the binary does: the write past the limit fails
  setrlimit(RLIMIT_FSIZE, &small);
  Status status;
  for (const Record& record : MakeRecords(3000)) {
    status = sort.Add(record.first, record.second);
    if (!status.ok()) break;
  }
  if (status.ok()) status = sort.Finish(NeverInterrupted);
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(
      status.message().rfind("writing the test's spill file in '" + dir.path() + "' failed (", 0),
      0u)
      << status.message();
  const Status missing = sort.Start(dir.File("missing"));
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("Failed to create a temporary file name"), std::string::npos);
}

}  // namespace

}  // namespace vexmor
