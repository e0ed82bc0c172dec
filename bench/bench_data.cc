// Seeded data for the benchmarks.
//
//   bench_data capture <transactions> <capture.db> [<layout>]
//     A capture database of that many transactions with about 12 element
//     values each over a catalogue of 30 fields, stored in transaction order;
//     the layouts store the same values otherwise:
//       mixed     the element rows of each window of 100 transactions
//                 interleaved, as a live capture of concurrent connections
//                 stores them;
//       far20     20 transactions, evenly spread, each with its last element
//                 row moved to the end (late observations of long flows), so
//                 that the export is the grouped one's byte for byte;
//       far1pct   the same for 1 % of the transactions;
//       reversed  the transactions' groups of element rows in reverse order;
//       profiles  other values: realistic traffic (traffic_profiles.h), in
//                 transaction order;
//       scanned   the same traffic drawn again (another seed), one flow in
//                 20 replaced by a scan's: one source, a SYN of one packet
//                 to ever another port (d's incident against profiles).
//   bench_data rules <lines> <results.txt> <elements.stage> <records.stage>
//   bench_data itemsets <lines> <results.txt> <elements.stage> <records.stage>
//     An apriori result file of that many lines (1 to 5 items each, percent
//     figures), and the two staging files that loading it makes, for the
//     engine-only floor.
//   bench_data measured-rules <transactions.txt> <rules> <results.txt>
//     An apriori rule file of about that many distinct rules made from the
//     frequent item sets of a transaction file that e wrote: sets of 1 to 4
//     items, each item in at least 1 % of the transactions, drawn from the
//     transactions themselves (so a set is drawn about as often as it
//     occurs); the first item of a set is the head. Figures are placeholders.
#include <sqlite.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "capture_fields.h"
#include "seeded_random.h"
#include "traffic_profiles.h"

namespace vexmor {
namespace {

std::string Value(int field) {
  char buffer[64];
  switch (field % 6) {
    case 0:
      snprintf(buffer, sizeof buffer, "10.%u.%u.%u", Skewed(4), Skewed(16), Skewed(250));
      break;
    case 1:
      snprintf(buffer, sizeof buffer, "%u", Skewed(1024));
      break;
    case 2:
      snprintf(buffer, sizeof buffer, "0x%04x", Skewed(64));
      break;
    case 3:
      snprintf(buffer, sizeof buffer, "host%u.example.org", Skewed(200));
      break;
    case 4:
      snprintf(buffer, sizeof buffer, "%u", Skewed(8));
      break;
    default:
      snprintf(buffer, sizeof buffer, "/path/%u/item", Skewed(500));
      break;
  }
  return buffer;
}

FILE* Create(const char* path) {
  FILE* file = fopen(path, "w");
  if (file == nullptr) {
    perror(path);
    exit(1);
  }
  return file;
}

void Exec(sqlite* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    fprintf(stderr, "%s: %s\n", sql.c_str(), error ? error : "?");
    exit(1);
  }
}

// Element rows of a window of transactions, written interleaved: the first
// row of each transaction, then the second of each, and so on.
class MixedWindow {
 public:
  static constexpr size_t kTransactions = 100;

  void Add(size_t transaction, std::string row) {
    if (rows_.size() <= transaction) rows_.resize(transaction + 1);
    rows_[transaction].push_back(std::move(row));
  }
  void Write(FILE* out) {
    for (size_t i = 0;; ++i) {
      bool any = false;
      for (const auto& rows : rows_) {
        if (i >= rows.size()) continue;
        fputs(rows[i].c_str(), out);
        any = true;
      }
      if (!any) break;
    }
    rows_.clear();
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

// Every how many transactions one has a row moved to the end; 0 for none.
long FarEvery(const std::string& layout, long transactions) {
  if (layout == "far20") return transactions / 20;
  if (layout == "far1pct") return 100;
  return 0;
}

// The staging files of a capture of uniformly drawn fields and values, in
// one of the layouts.
void WriteRandomRows(long transactions, const std::string& layout, FILE* tx, FILE* el) {
  const bool mixed = layout == "mixed";
  const long far_every = FarEvery(layout, transactions);
  std::string far;                  // rows moved to the end
  std::vector<std::string> groups;  // per transaction, for "reversed"
  MixedWindow window;
  long start = 1765000000;
  for (long id = 1; id <= transactions; ++id) {
    start += Random() % 3;
    const unsigned packets = 1 + Skewed(40);
    const unsigned bytes = packets * (60 + Skewed(1400));
    fprintf(tx, "%ld;%ld;%u;%ld;%u;%u;%u\n", id, start, Random() % 1000000, start + Skewed(30),
            Random() % 1000000, bytes, packets);
    const int count = 8 + static_cast<int>(Random() % 9);  // 8..16, about 12
    int field = static_cast<int>(Random() % kFieldCount);
    std::string group;
    for (int i = 0; i < count; ++i) {
      field = (field + 1 + static_cast<int>(Random() % 3)) % kFieldCount;
      const std::string row =
          std::to_string(id) + ";" + std::to_string(field + 1) + ";" + Value(field) + "\n";
      if (mixed)
        window.Add(static_cast<size_t>(id - 1) % MixedWindow::kTransactions, row);
      else if (far_every > 0 && id % far_every == 1 && i == count - 1)
        far += row;
      else
        group += row;
    }
    if (mixed && (id % MixedWindow::kTransactions == 0 || id == transactions)) window.Write(el);
    if (layout == "reversed")
      groups.push_back(std::move(group));
    else
      fputs(group.c_str(), el);
  }
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) fputs(group->c_str(), el);
  fputs(far.c_str(), el);
}

// A scan's flow: one source, a SYN of one packet to the `n`-th port.
void DrawScanFlow(long n, Flow* flow) {
  flow->duration_s = 0;
  flow->bytes = 60;
  flow->packets = 1;
  flow->elements = {{kEthernetType, "0x0800"}, {kIpSrc, "198.51.100.66"},
                    {kIpDst, "10.0.0.1"},      {kIpProto, "6"},
                    {kTcpSport, "40000"},      {kTcpDport, std::to_string(1 + n % 65535)},
                    {kTcpFlags, "0x002"}};
}

// The staging files of a capture of realistic traffic, in transaction order;
// `scanned`: drawn again, with a scan in one flow of 20.
void WriteProfiledRows(long transactions, bool scanned, FILE* tx, FILE* el) {
  Flow flow;
  long start = 1765000000;
  if (scanned) random_state = 0x2545f4914f6cdd1dULL;
  for (long id = 1; id <= transactions; ++id) {
    if (scanned && id % 20 == 0) {
      DrawScanFlow(id / 20, &flow);
    } else {
      DrawProfiledFlow(&flow);
    }
    start += Random() % 3;
    const unsigned microseconds = Random() % 1000000;
    fprintf(tx, "%ld;%ld;%u;%ld;%u;%u;%u\n", id, start, microseconds, start + flow.duration_s,
            microseconds, flow.bytes, flow.packets);
    for (const auto& [field, value] : flow.elements)
      fprintf(el, "%ld;%d;%s\n", id, field + 1, value.c_str());
  }
}

void MakeCapture(long transactions, const char* path, const std::string& layout) {
  const std::string tx_path = std::string(path) + ".tx.stage";
  const std::string el_path = std::string(path) + ".el.stage";
  FILE* tx = Create(tx_path.c_str());
  FILE* el = Create(el_path.c_str());
  if (layout == "profiles" || layout == "scanned")
    WriteProfiledRows(transactions, layout == "scanned", tx, el);
  else
    WriteRandomRows(transactions, layout, tx, el);
  fclose(tx);
  fclose(el);

  unlink(path);
  sqlite* db = sqlite_open(path, 0, nullptr);
  if (db == nullptr) exit(1);
  std::string sql =
      "BEGIN;"
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);";
  for (int i = 0; i < kFieldCount; ++i)
    sql += "INSERT INTO Field_Type VALUES(" + std::to_string(i + 1) + ",'" + kFields[i].protocol +
           "','" + kFields[i].field + "');";
  sql +=
      "CREATE TABLE transactions(ID INTEGER PRIMARY KEY, First_Seen_s, First_Seen_us, "
      "Last_Seen_S, Last_Seen_uS, Bytes_Count, Packets_Count);"
      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);"
      "COPY transactions FROM '" +
      tx_path +
      "' USING DELIMITERS ';';"
      "COPY Elements FROM '" +
      el_path +
      "' USING DELIMITERS ';';"
      "COMMIT;";
  Exec(db, sql);
  sqlite_close(db);
  unlink(tx_path.c_str());
  unlink(el_path.c_str());
}

struct Item {
  int id;
  std::string key;
  std::string value;
};

Item RandomItem() {
  const int field = static_cast<int>(Skewed(kFieldCount + 4));
  if (field >= kFieldCount) {
    static const char* kPacket[] = {"det", "byt", "pkt", "bpp"};
    return {field + 1, std::string("Packet.") + kPacket[field - kFieldCount],
            std::to_string(Skewed(100) * 10)};
  }
  return {field + 1, std::string(kFields[field].protocol) + "." + kFields[field].field,
          Value(field)};
}

void MakeResults(bool rules, long lines, const char* results_path, const char* elements_path,
                 const char* records_path) {
  FILE* results = Create(results_path);
  FILE* elements = Create(elements_path);
  FILE* records = Create(records_path);
  for (long id = 1; id <= lines; ++id) {
    const int count = 1 + static_cast<int>(Random() % 5);
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) items.push_back(RandomItem());
    const double support = 0.1 + (Random() % 9990) / 100.0;
    const double confidence = 50 + (Random() % 5000) / 100.0;
    if (rules) {
      fprintf(results, "%s:%s <-", items[0].key.c_str(), items[0].value.c_str());
      for (int i = 1; i < count; ++i) {
        fprintf(results, " %s:%s", items[i].key.c_str(), items[i].value.c_str());
        fprintf(elements, "%ld;%d;%s\n", id, items[i].id, items[i].value.c_str());
      }
      fprintf(results, "  (%.1f%%, %.1f%%)\n", support, confidence);
      fprintf(records, "%ld;%d;%s;%.1f;%.1f;%d\n", id, items[0].id, items[0].value.c_str(), support,
              confidence, count - 1);
    } else {
      for (int i = 0; i < count; ++i) {
        fprintf(results, "%s:%s ", items[i].key.c_str(), items[i].value.c_str());
        fprintf(elements, "%ld;%d;%s\n", id, items[i].id, items[i].value.c_str());
      }
      fprintf(results, " (%.1f%%)\n", support);
      fprintf(records, "%ld;%.1f;%d\n", id, support, count);
    }
  }
  fclose(results);
  fclose(elements);
  fclose(records);
}

void MakeMeasuredRules(const char* transactions_path, long rules, const char* results_path) {
  std::vector<std::vector<std::string>> lines;
  std::unordered_map<std::string, long> support;
  std::ifstream in(transactions_path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream tokens(line);
    lines.emplace_back();
    for (std::string token; tokens >> token;) {
      ++support[token];
      lines.back().push_back(token);
    }
  }
  const long frequent = static_cast<long>(lines.size()) / 100;
  std::set<std::vector<std::string>> sets;
  for (long attempt = 0; static_cast<long>(sets.size()) < rules && attempt < 50 * rules;
       ++attempt) {
    std::vector<std::string> items;
    for (const std::string& item : lines[Random() % lines.size()])
      if (support[item] >= frequent) items.push_back(item);
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    if (items.empty()) continue;
    for (size_t i = items.size() - 1; i > 0; --i) std::swap(items[i], items[Random() % (i + 1)]);
    items.resize(std::min<size_t>(items.size(), 1 + Random() % 4));
    sets.insert(items);
  }
  FILE* results = Create(results_path);
  for (const std::vector<std::string>& set : sets) {
    fprintf(results, "%s <-", set[0].c_str());
    for (size_t i = 1; i < set.size(); ++i) fprintf(results, " %s", set[i].c_str());
    fprintf(results, "  (1.0%%, 50.0%%)\n");
  }
  fclose(results);
}

}  // namespace
}  // namespace vexmor

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && strcmp(argv[1], "capture") == 0) {
    vexmor::MakeCapture(atol(argv[2]), argv[3], argc == 5 ? argv[4] : "");
    return 0;
  }
  if (argc == 6 && (strcmp(argv[1], "rules") == 0 || strcmp(argv[1], "itemsets") == 0)) {
    vexmor::MakeResults(strcmp(argv[1], "rules") == 0, atol(argv[2]), argv[3], argv[4], argv[5]);
    return 0;
  }
  if (argc == 5 && strcmp(argv[1], "measured-rules") == 0) {
    vexmor::MakeMeasuredRules(argv[2], atol(argv[3]), argv[4]);
    return 0;
  }
  fprintf(stderr,
          "usage: bench_data capture N db [mixed|far20|far1pct|reversed|profiles|scanned] | "
          "rules|itemsets N results elements records | "
          "measured-rules transactions N results\n");
  return 2;
}
