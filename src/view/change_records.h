// The changes that command d stored, as the page's section "What changed"
// shows them: every candidate as a point (baseline support against
// incident support, coloured by label) and the first records by the
// report's order with their items and example incident transactions.
#ifndef VEXMOR_VIEW_CHANGE_RECORDS_H_
#define VEXMOR_VIEW_CHANGE_RECORDS_H_

#include <cstdint>

#include "db/field_catalogue.h"

namespace vexmor {

class Database;
class InterruptWatch;
class JsonWriter;

// Writes the changes' JSON value (see page.js for its keys): null when the
// database holds no changes. `limit` is the number of records the table
// holds; *shown gets the number of points. False when a statement fails
// (reported, naming the database) or an interrupt is requested (not
// reported).
bool WriteChanges(Database* database, const char* path, const FieldCatalogue& catalogue,
                  int64_t limit, const InterruptWatch& watch, JsonWriter* json, int64_t* shown);

}  // namespace vexmor

#endif  // VEXMOR_VIEW_CHANGE_RECORDS_H_
