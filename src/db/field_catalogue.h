// The catalogue of a mining database (Field_Type), read by the one reader
// that every command reading it runs, and held by field id for the page.
#ifndef VEXMOR_DB_FIELD_CATALOGUE_H_
#define VEXMOR_DB_FIELD_CATALOGUE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace vexmor {

class Database;
class InterruptWatch;

// One row of the catalogue; a name is null for SQL NULL.
using CatalogueVisit = std::function<void(int64_t id, const char* protocol, const char* field)>;

// Reads the catalogue of `database` whole (kReadFieldTypeSql) and calls
// `visit` for each row, in the order stored; a table of fewer columns than
// the catalogue's has no rows. False when it cannot be read, reported
// naming `path` unless `watch` has seen an interrupt. A database without a
// catalogue table is refused and reported ("'<path>' has no Field_Type
// table (run command c first)"), unless `missing` is given: then *missing
// is set, nothing is reported and the read succeeds with no rows.
bool ReadCatalogue(Database* database, const char* path, const InterruptWatch& watch, bool* missing,
                   const CatalogueVisit& visit);

// The catalogue's names of a field id; a missing name is null.
struct FieldNames {
  std::string protocol;
  std::string field;
  bool has_protocol;
  bool has_field;
};
using FieldCatalogue = std::unordered_map<int64_t, FieldNames>;

// ReadCatalogue into *catalogue, refusing a database without one; when two
// rows share an id, the later one's names win.
bool ReadFieldNames(Database* database, const char* path, const InterruptWatch& watch,
                    FieldCatalogue* catalogue);

}  // namespace vexmor

#endif  // VEXMOR_DB_FIELD_CATALOGUE_H_
