/*
 * Picks the pair of change tables that holds rows and streams it into the page's JSON in two
 * passes. The first writes a point per record straight from the query and copies the first rows
 * into memory; the second turns those copies into table records and runs two more queries for
 * each, for items and examples. The passes share kept_, so the points have to come first. A false
 * result goes straight up through the callers and leaves the JSON value unfinished.
 */
#include "view/change_records.h"

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "base/log.h"
#include "base/number_text.h"
#include "db/database.h"
#include "db/mining_schema.h"
#include "db/query.h"
#include "db/result_table.h"
#include "view/json_writer.h"
#include "view/page_records.h"

namespace vexmor {

namespace {

constexpr int kPlotDigits = 5;
constexpr int kTableDigits = 17;
// The page gets positions in this array as the third number of a point, so the order is part of
// the data; the last entry is LabelIndex's fallback.
constexpr const char* kLabels[] = {"new", "grew", "shrank", "vanished", "stable"};

// A stored figure; NaN for NULL and for text that is not wholly a number
// ("inf", a growth without baseline, is infinite).
double Figure(const char* cell) {
  // The empty text needs its own test: strtod reads nothing from it and leaves `end` on the
  // terminator, so it would pass as 0.
  if (cell == nullptr || cell[0] == '\0') return std::numeric_limits<double>::quiet_NaN();
  char* end = nullptr;
  const double value = std::strtod(cell, &end);
  // "12ab" stops at 'a' and gives NaN, while "inf" is read to its end and gives infinity; the JSON
  // writer turns both into null.
  return *end == '\0' ? value : std::numeric_limits<double>::quiet_NaN();
}

// The label's place in kLabels; that of "stable" for any other text.
int LabelIndex(const char* label) {
  for (int i = 0; i < 4; ++i)
    if (label != nullptr && std::string(label) == kLabels[i]) return i;
  return 4;
}

// One record's cells, kept for the table.
struct ChangeRow {
  std::vector<std::string> cells;
  std::vector<bool> null;
  const char* Cell(int column) const { return null[column] ? nullptr : cells[column].c_str(); }
};

// Good for one call of Write, since kept_ and transactions_ are filled along the way and not
// reset. The catalogue and the watch are held by reference and have to outlive it.
class ChangeWriter {
 public:
  ChangeWriter(Database* database, const char* path, const FieldCatalogue& catalogue, int64_t limit,
               const InterruptWatch& watch, JsonWriter* json)
      : database_(database), path_(path), catalogue_(catalogue), limit_(limit), watch_(watch),
        json_(json) {}

  bool Write(int64_t* shown) {
    const ChangeTables* tables = nullptr;
    for (const ChangeTables* kind : {&kSetChangeTables, &kRuleChangeTables}) {
      ResultTable count(database_);
      if (!count.Execute("SELECT count(*) FROM %s;", kind->records)) {
        if (SaysNoSuchTable(count.LastError())) continue;
        return Failed("count", count.LastError());
      }
      // An existing but empty table is a fallback, replaced when the next kind has rows: with 0
      // itemset changes and 12 rule changes the rules are shown; with 0 and 0 the itemsets are, as
      // empty lists.
      if (tables == nullptr || LeadingInteger(count.Cell(0, 0)) > 0) tables = kind;
      if (LeadingInteger(count.Cell(0, 0)) > 0) break;
    }
    if (tables == nullptr) {
      json_->Null();
      return true;
    }
    rule_ = tables == &kRuleChangeTables;
    json_->BeginObject();
    json_->Key("kind");
    json_->Text(rule_ ? "rules" : "itemsets");
    if (!WritePoints(*tables, shown) || !WriteRecords(*tables)) return false;
    json_->EndObject();
    return true;
  }

 private:
  // Returns false in every case, so that callers can return its result directly. An error that
  // comes with an interrupt is not logged, since the stop was asked for.
  bool Failed(const char* what, const std::string& message) {
    if (!watch_.Interrupted())
      LogError("can't read the %s of the changes in '%s': %s", what, path_, message.c_str());
    return false;
  }

  // Every record's point [baseline support, incident support, label], flat;
  // the first `limit` rows kept for the table.
  bool WritePoints(const ChangeTables& tables, int64_t* shown) {
    Query rows(database_);
    if (!rows.Execute("%s", tables.read_records)) return Failed("records", rows.LastError());
    json_->Key("points");
    json_->BeginArray();
    for (bool more = !rows.Eof(); more; more = rows.Next()) {
      if (watch_.Interrupted()) return false;
      // *shown is still 0 on the first row, and both totals are taken from there; with no rows
      // they stay 0.
      if (*shown == 0) {
        transactions_[0] = LeadingInteger(rows.Value(kChangeBaselineTransactions));
        transactions_[1] = LeadingInteger(rows.Value(kChangeIncidentTransactions));
      }
      // A NaN goes out as null, so a point always takes three elements and point n, counted from
      // 0, starts at element 3n.
      json_->Number(Figure(rows.Value(kChangeBaselineSupport)), kPlotDigits);
      json_->Number(Figure(rows.Value(kChangeIncidentSupport)), kPlotDigits);
      json_->Integer(LabelIndex(rows.Value(kChangeLabel)));
      if (*shown < limit_) Keep(rows);
      ++*shown;
    }
    json_->EndArray();
    // The loop ends the same way after the last row and on a failed step, so the error has to be
    // asked for here.
    if (!rows.LastError().empty()) return Failed("records", rows.LastError());
    json_->Key("baseline");
    json_->Integer(transactions_[0]);
    json_->Key("incident");
    json_->Integer(transactions_[1]);
    json_->Key("shown");
    json_->Integer(*shown);
    return true;
  }

  // Copies the cells, as the query is gone by the time WriteRecords needs them. The flag keeps
  // NULL apart from an empty text.
  void Keep(const Query& rows) {
    ChangeRow row;
    for (int column = 0; column < rows.ColumnCount(); ++column) {
      const char* cell = rows.Value(column);
      row.cells.push_back(cell != nullptr ? cell : "");
      row.null.push_back(cell == nullptr);
    }
    kept_.push_back(std::move(row));
  }

  bool WriteRecords(const ChangeTables& tables) {
    json_->Key("records");
    json_->BeginArray();
    for (const ChangeRow& row : kept_) {
      if (watch_.Interrupted()) return false;
      json_->BeginObject();
      WriteFigures(row);
      if (!WriteItems(tables, row) || !WriteExamples(tables, row)) return false;
      json_->EndObject();
    }
    json_->EndArray();
    return true;
  }

  void WriteFigures(const ChangeRow& row) {
    json_->Key("id");
    json_->Cell(row.Cell(kChangeId));
    json_->Key("label");
    // Looked up rather than copied, so an unknown label reads "stable" here, in line with the 4 in
    // its point.
    json_->Text(kLabels[LabelIndex(row.Cell(kChangeLabel))]);
    WritePair("counts", row, kChangeBaselineCount, kChangeIncidentCount);
    WritePair("supports", row, kChangeBaselineSupport, kChangeIncidentSupport);
    if (rule_) WritePair("confidences", row, kChangeBaselineConfidence, kChangeIncidentConfidence);
    const double growth = Figure(row.Cell(kChangeGrowth));
    json_->Key("growth");  // null for inf
    json_->Number(growth, kTableDigits);
    json_->Key("excess");
    json_->Number(Figure(row.Cell(kChangeExcess)), kTableDigits);
    json_->Key("q");
    json_->Number(Figure(row.Cell(kChangeQValue)), kTableDigits);
    json_->Key("explained");
    json_->Cell(row.Cell(kChangeExplainedBy));
  }

  void WritePair(const char* key, const ChangeRow& row, int baseline, int incident) {
    json_->Key(key);
    json_->BeginArray();
    json_->Number(Figure(row.Cell(baseline)), kTableDigits);
    json_->Number(Figure(row.Cell(incident)), kTableDigits);
    json_->EndArray();
  }

  bool WriteItems(const ChangeTables& tables, const ChangeRow& row) {
    json_->Key("head");
    if (rule_)
      WriteItem(catalogue_, row.Cell(kChangeHead), row.Cell(kChangeHeadValue), json_);
    else
      json_->Null();
    Query items(database_);
    if (!items.Execute(tables.read_items, row.Cell(kChangeId)))
      return Failed("items", items.LastError());
    json_->Key("items");
    json_->BeginArray();
    for (bool more = !items.Eof(); more; more = items.Next())
      WriteItem(catalogue_, items.Value(0), items.Value(1), json_);
    json_->EndArray();
    return items.LastError().empty() || Failed("items", items.LastError());
  }

  bool WriteExamples(const ChangeTables& tables, const ChangeRow& row) {
    Query examples(database_);
    if (!examples.Execute(tables.read_examples, row.Cell(kChangeId)))
      return Failed("examples", examples.LastError());
    json_->Key("examples");
    json_->BeginArray();
    for (bool more = !examples.Eof(); more; more = examples.Next()) json_->Cell(examples.Value(0));
    json_->EndArray();
    return examples.LastError().empty() || Failed("examples", examples.LastError());
  }

  Database* database_;
  const char* path_;
  const FieldCatalogue& catalogue_;
  const int64_t limit_;
  const InterruptWatch& watch_;
  JsonWriter* json_;
  bool rule_ = false;
  int64_t transactions_[2] = {0, 0};
  std::vector<ChangeRow> kept_;
};

}  // namespace

bool WriteChanges(Database* database, const char* path, const FieldCatalogue& catalogue,
                  int64_t limit, const InterruptWatch& watch, JsonWriter* json, int64_t* shown) {
  *shown = 0;
  // WritePoints counts on from *shown and takes 0 to mean the first row, so the reset has to come
  // before this call.
  return ChangeWriter(database, path, catalogue, limit, watch, json).Write(shown);
}

}  // namespace vexmor
