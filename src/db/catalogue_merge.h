// The merge of capture catalogues into the mining database's Field_Type
// table, as command c runs it for one capture and command d for two, inside
// its own write transaction.
//
// A capture's catalogue is copied into the connection's temporary schema
// (CopyCatalogue) before the write transaction begins: attached, the
// capture's Field_Type would be taken for the mining database's, by CREATE
// TABLE and by every unqualified name, and the engine attaches nothing
// within a transaction. MergeCopiedCatalogues then runs inside the
// transaction: the rows new to the mining database added, the copy dropped.
#ifndef VEXMOR_DB_CATALOGUE_MERGE_H_
#define VEXMOR_DB_CATALOGUE_MERGE_H_

#include <cstddef>

namespace vexmor {

class ResultTable;

// A catalogue row that every merge adds besides the captures' own.
struct CatalogueName {
  const char* protocol;
  const char* field;
};

class CatalogueMerge {
 public:
  // `table` runs the statements on the mining database at `mining`; both
  // must outlive the merge.
  CatalogueMerge(ResultTable* table, const char* mining) : table_(table), mining_(mining) {}

  // Copies the catalogue of the capture database at `capture` (an empty
  // copy, when `capture` is null and none was copied, for inputs without
  // one). Runs before the write transaction begins: the engine attaches
  // nothing within one. Reports a failure, naming the files.
  bool CopyCatalogue(const char* capture);

  // Adds the copied rows and `extra` that the mining database lacks, the
  // table and its index created when missing; runs within the write
  // transaction. REQUIRES: a catalogue copied (CopyCatalogue).
  bool MergeCopiedCatalogues(const CatalogueName* extra, size_t extra_count);

  // Runs one statement of the merge (BEGIN and COMMIT for a caller whose
  // transaction is the merge alone), its failure reported naming the step.
  bool Run(const char* sql, bool may_already_exist = false);

 private:
  ResultTable* table_;
  const char* mining_;
  const char* capture_ = nullptr;  // the capture the statements concern
  bool copied_ = false;
};

}  // namespace vexmor

#endif  // VEXMOR_DB_CATALOGUE_MERGE_H_
