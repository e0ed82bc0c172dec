// The engine's own cost of an export: steps the statements of command e
// (the product's own texts) and touches every value, writing nothing.
// Prints the sum of the value lengths so that the work cannot be optimised
// away.
//
//   export_floor sequential <capture.db>
//     Each statement stepped to its end, one after the other: what the
//     engine needs at the least.
//   export_floor side-by-side <capture.db>
//     Both stepped in strict turn, one transaction row and then its
//     element rows, as a plain row-by-row merge does.
//   export_floor unjoined <capture.db>
//     As sequential, with the element rows read without their catalogue
//     join, as commands m and f read a capture whose catalogue is keyed by
//     its rowid: the floor of their reading.
//   export_floor sql
//     Prints the two statements, for the sqlite2 shell.
#include <sqlite.h>

#include <cstdio>
#include <cstring>

#include "capture/export_statements.h"

namespace vexmor {
namespace {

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

// Steps `vm` to its end; the sum of its value lengths.
unsigned long StepAll(sqlite_vm* vm) {
  int n = 0;
  const char** row = nullptr;
  const char** names = nullptr;
  unsigned long sum = 0;
  while (sqlite_step(vm, &n, &row, &names) == SQLITE_ROW) sum += Touch(n, row);
  return sum;
}

unsigned long SideBySide(sqlite_vm* tx, sqlite_vm* el) {
  int n = 0;
  const char** row = nullptr;
  const char** names = nullptr;
  int m = 0;
  const char** element = nullptr;
  bool elements_left = sqlite_step(el, &m, &element, &names) == SQLITE_ROW;
  unsigned long sum = 0;
  while (sqlite_step(tx, &n, &row, &names) == SQLITE_ROW) {
    sum += Touch(n, row);
    while (elements_left && element[0] != nullptr && row[0] != nullptr &&
           strcmp(element[0], row[0]) == 0) {
      sum += Touch(m, element);
      elements_left = sqlite_step(el, &m, &element, &names) == SQLITE_ROW;
    }
  }
  return sum;
}

}  // namespace
}  // namespace vexmor

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "sql") == 0) {
    printf("%s\n%s\n", vexmor::kTransactionSql, vexmor::kElementSql);
    return 0;
  }
  const bool unjoined = argc == 3 && strcmp(argv[1], "unjoined") == 0;
  const bool sequential = unjoined || (argc == 3 && strcmp(argv[1], "sequential") == 0);
  if (!sequential && !(argc == 3 && strcmp(argv[1], "side-by-side") == 0)) {
    fprintf(stderr, "usage: export_floor sequential|side-by-side|unjoined <capture.db> | sql\n");
    return 2;
  }
  sqlite* db = sqlite_open(argv[2], 0, nullptr);
  if (db == nullptr) return 1;
  sqlite_vm* tx = vexmor::Compile(db, vexmor::kTransactionSql);
  sqlite_vm* el = vexmor::Compile(db, unjoined ? vexmor::kElementTypeSql : vexmor::kElementSql);
  if (tx == nullptr || el == nullptr) return 1;
  const unsigned long sum =
      sequential ? vexmor::StepAll(tx) + vexmor::StepAll(el) : vexmor::SideBySide(tx, el);
  sqlite_finalize(tx, nullptr);
  sqlite_finalize(el, nullptr);
  sqlite_close(db);
  printf("%lu\n", sum);
  return 0;
}
