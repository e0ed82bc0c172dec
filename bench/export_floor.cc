// The engine's own cost of an export: steps the transaction and element
// statements of command e side by side, exactly as the export merges them,
// and touches every value, writing nothing. Prints the sum of the value
// lengths so that the work cannot be optimised away.
//
//   export_floor <capture.db>
#include <sqlite.h>

#include <cstdio>
#include <cstring>

namespace {

const char kTransactionSql[] =
    "SELECT ID, round((Last_Seen_S-First_Seen_s)+(Last_Seen_uS-First_Seen_us)/"
    "1000000) as det, Bytes_Count, Packets_Count FROM transactions;";
const char kElementSql[] =
    "SELECT Elements.Trans_ID as Trans_ID, Field_Type.Protocol as Protocol, "
    "Field_Type.Field as Field, Elements.Value AS value FROM Elements LEFT "
    "JOIN Field_Type ON Field_type.ID = Elements.Type_ID;";

sqlite_vm* Compile(sqlite* db, const char* sql) {
  sqlite_vm* vm = nullptr;
  const char* tail = nullptr;
  if (sqlite_compile(db, sql, &tail, &vm, nullptr) != SQLITE_OK) return nullptr;
  return vm;
}

unsigned long Touch(int n, const char** values) {
  unsigned long sum = 0;
  for (int i = 0; i < n; ++i)
    if (values[i] != nullptr) sum += strlen(values[i]);
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  sqlite* db = sqlite_open(argv[1], 0, nullptr);
  if (db == nullptr) return 1;
  sqlite_vm* tx = Compile(db, kTransactionSql);
  sqlite_vm* el = Compile(db, kElementSql);
  if (tx == nullptr || el == nullptr) return 1;
  int n = 0;
  const char** row = nullptr;
  const char** names = nullptr;
  int m = 0;
  const char** element = nullptr;
  bool elements_left = sqlite_step(el, &m, &element, &names) == SQLITE_ROW;
  unsigned long sum = 0;
  while (sqlite_step(tx, &n, &row, &names) == SQLITE_ROW) {
    sum += Touch(n, row);
    while (elements_left && element[0] != nullptr && strcmp(element[0], row[0]) == 0) {
      sum += Touch(m, element);
      elements_left = sqlite_step(el, &m, &element, &names) == SQLITE_ROW;
    }
  }
  sqlite_finalize(tx, nullptr);
  sqlite_finalize(el, nullptr);
  sqlite_close(db);
  printf("%lu\n", sum);
  return 0;
}
