// The rows of the element statement (export_statements.h): every element
// row of the capture in stored order, with the catalogue names of its
// Type_ID. Where Elements is a table and the catalogue is keyed by its
// rowid, the element rows are read alone and the names looked up here
// (type_names.h): the same rows, without the join's catalogue look-up in
// the engine for every row, which costs about as much as stepping the
// element rows themselves (bench/README.md). Elsewhere the statement's own
// join names them.
#ifndef VEXMOR_CAPTURE_ELEMENT_ROWS_H_
#define VEXMOR_CAPTURE_ELEMENT_ROWS_H_

#include <string>

#include "capture/type_names.h"
#include "db/query.h"

namespace vexmor {

class Database;

class ElementRows {
 public:
  // `database` must outlive the object.
  explicit ElementRows(Database* database)
      : database_(database), rows_(database), types_(database) {}

  // Runs the statement, leaving the rows on their first; false after
  // reporting a failure (`capture` names the file).
  bool Execute(const char* capture);

  // True after the last row, after a failure, and before Execute.
  bool Eof() const { return rows_.Eof(); }
  // Steps to the next row; a failed step ends the rows, with LastError set.
  void Next();

  // The current row's columns, null for SQL NULL. REQUIRES: !Eof().
  const char* Owner() const { return rows_.Value(0); }
  const char* Protocol() const { return joined_ ? rows_.Value(1) : names_.protocol; }
  const char* Field() const { return joined_ ? rows_.Value(2) : names_.field; }
  const char* Value() const { return rows_.Value(joined_ ? 3 : 2); }

  void Finalize() { rows_.Finalize(); }
  // The engine's message for a step that failed part-way, else empty.
  const std::string& LastError() const { return rows_.LastError(); }

 private:
  // Whether the names can be looked up here (*can): Elements is a table and
  // the catalogue is keyed by its rowid. False after reporting a failure.
  bool CanName(const char* capture, bool* can);
  // Looks up the names of the current row, if any.
  void Name() {
    if (!rows_.Eof()) names_ = types_.Find(rows_.Value(1));
  }

  Database* database_;
  Query rows_;
  TypeNames types_;
  bool joined_ = true;
  TypeNames::Names names_;
};

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_ELEMENT_ROWS_H_
