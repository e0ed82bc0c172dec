/*
 * Runs one query for the whole catalogue, then hands its rows to a callback. ReadFieldNames is
 * that same read with a callback that fills a map by field id.
 */
#include "db/field_catalogue.h"

#include "base/interrupt.h"
#include "base/log.h"
#include "base/number_text.h"
#include "db/database.h"
#include "db/mining_schema.h"
#include "db/result_table.h"

namespace vexmor {

bool ReadCatalogue(Database* database, const char* path, const InterruptWatch& watch, bool* missing,
                   const CatalogueVisit& visit) {
  ResultTable rows(database);
  if (!rows.Execute("%s", kReadFieldTypeSql)) {
    // The engine's message tells a missing table from other failures, which return false and are
    // logged only if no interrupt was seen.
    if (!SaysNoSuchTable(rows.LastError())) {
      if (!watch.Interrupted())
        LogError("reading Field_Type in '%s' failed: %s", path, rows.LastError().c_str());
      return false;
    }
    if (missing == nullptr) {
      LogError("'%s' has no Field_Type table (run command c first)", path);
      return false;
    }
    *missing = true;
    return true;
  }
  // Without this check the loop could ask for cells past the last column.
  if (rows.ColumnCount() < kFieldTypeColumns) return true;
  for (int row = 0; row < rows.RowCount(); ++row)
    visit(LeadingInteger(rows.Cell(row, kFieldTypeId)), rows.Cell(row, kFieldTypeProtocol),
          rows.Cell(row, kFieldTypeField));
  return true;
}

bool ReadFieldNames(Database* database, const char* path, const InterruptWatch& watch,
                    FieldCatalogue* catalogue) {
  // The null `missing` makes an absent table a reported failure. Entries already in *catalogue
  // stay unless a row has their id.
  return ReadCatalogue(database, path, watch, nullptr,
                       [catalogue](int64_t id, const char* protocol, const char* field) {
                         (*catalogue)[id] = FieldNames{protocol != nullptr ? protocol : "",
                                                       field != nullptr ? field : "",
                                                       protocol != nullptr, field != nullptr};
                       });
}

}  // namespace vexmor
