/*
 * Reads one kind of record, rules or itemsets, and streams it into the page's JSON: a head that
 * names the figures, a flat array of points, then the top records in full. A single query feeds
 * both the points and the choice of top records; heads, items and examples are queried afterwards,
 * record by record. The totals come last, as they are known once the rows have been read. A kind
 * without measures falls back to its stored figures and gets no examples. On false the JSON value
 * is left unfinished.
 */
#include "view/page_records.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "base/interrupt.h"
#include "base/log.h"
#include "base/number_text.h"
#include "db/database.h"
#include "db/query.h"
#include "db/record_kind.h"
#include "db/result_table.h"
#include "view/json_writer.h"
#include "view/top_records.h"

namespace vexmor {

namespace {

// Examples written per record; one more is read to tell that there are more.
constexpr int kMaxExamples = 100;
// Digits of the plot's figures: finer than any screen's pixels.
constexpr int kPlotDigits = 5;
// With 17, WriteJsonNumber looks for a shorter text that reads back as the same double: 0.1 goes
// out as 0.1, not as 0.10000000000000001.
constexpr int kTableDigits = 17;

// A cell read as a figure: NaN for NULL and for text that is no number.
double Figure(const char* cell) {
  double value;
  if (cell != nullptr && ReadNumber(cell, &value)) return value;
  return std::numeric_limits<double>::quiet_NaN();
}

// The query's columns of a source: the figures it has, in order, and the
// positions of the plot's axes among them.
struct Columns {
  int id = -1;
  int transactions = -1;
  int count = 0;
  std::array<int, kMaxFigures> cells{};  // query column of each figure
  std::array<const FigureColumn*, kMaxFigures> figures{};
  int x = -1, y = -1, colour = -1, rank = -1;  // figure positions
};

Columns FindColumns(const RecordSource& source, const Query& rows) {
  Columns columns;
  columns.id = rows.ColumnIndex(source.id_column);
  columns.transactions = rows.ColumnIndex(kTransactionsColumn);
  for (const FigureColumn& figure : source.figures) {
    if (figure.column == nullptr) break;
    const int cell = rows.ColumnIndex(figure.column);
    // An optional figure that the query lacks is dropped and the later ones move up: of A, B and C
    // without B, C gets position 1. Another missing figure keeps its place with cell -1 and reads
    // as NaN in every record.
    if (cell < 0 && figure.optional) continue;
    // Names are compared as text, and a null name matches nothing, which leaves its position at
    // -1.
    const auto is = [&figure](const char* name) {
      return name != nullptr && std::string_view(name) == figure.column;
    };
    if (is(source.plot_x)) columns.x = columns.count;
    if (is(source.plot_y)) columns.y = columns.count;
    if (is(source.plot_colour)) columns.colour = columns.count;
    if (is(source.rank)) columns.rank = columns.count;
    columns.cells[columns.count] = cell;
    columns.figures[columns.count] = &figure;
    ++columns.count;
  }
  return columns;
}

}  // namespace

void WriteItem(const FieldCatalogue& catalogue, const char* field, const char* value,
               JsonWriter* json) {
  const auto names = catalogue.find(LeadingInteger(field));
  const bool named = field != nullptr && names != catalogue.end();
  json->BeginObject();
  json->Key("protocol");
  if (named && names->second.has_protocol)
    json->Text(names->second.protocol);
  else
    json->Null();
  json->Key("field");
  if (named && names->second.has_field)
    json->Text(names->second.field);
  else
    json->Null();
  json->Key("value");
  json->Cell(value);
  json->EndObject();
}

namespace {

// The reading of one kind into the page. Each statement that fails is
// reported once, naming the database, unless an interrupt stopped it.
class KindWriter {
 public:
  KindWriter(const RecordKind& kind, Database* database, const char* path,
             const FieldCatalogue& catalogue, int64_t limit, const InterruptWatch& watch,
             JsonWriter* json, KindSummary* summary)
      : kind_(kind), database_(database), path_(path), catalogue_(catalogue), top_(limit),
        watch_(watch), json_(json), summary_(summary) {}

  bool Write() {
    ResultTable count(database_);
    if (!count.Execute("%s", kind_.count)) {
      // A database without this kind is a normal case: the value is null, the summary stays as it
      // came and the result is true.
      if (!SaysNoSuchTable(count.LastError())) return Failed("count", count.LastError());
      json_->Null();
      return true;
    }
    summary_->present = true;
    summary_->stored = LeadingInteger(count.Cell(0, 0));
    Query rows(database_);
    const RecordSource* source = &kind_.measured;
    if (!rows.Execute("%s", source->select)) {
      // A missing table here means that there are no measures, so the stored figures are tried;
      // any other error is reported and not hidden by the fallback.
      if (!SaysNoSuchTable(rows.LastError())) return Failed("measures", rows.LastError());
      source = &kind_.stored;
      if (!rows.Execute("%s", source->select)) return Failed("figures", rows.LastError());
    }
    summary_->measured = source == &kind_.measured;
    const Columns columns = FindColumns(*source, rows);
    json_->BeginObject();
    WriteHead(columns);
    // WritePoints fills top_ and the summary, which WriteRecords and the keys below depend on.
    if (!WritePoints(columns, &rows) || !WriteRecords(columns.count)) return false;
    json_->Key("shown");
    json_->Integer(summary_->shown);
    json_->Key("transactions");
    if (summary_->transactions >= 0)
      json_->Integer(summary_->transactions);
    else
      json_->Null();
    json_->EndObject();
    return true;
  }

 private:
  bool Failed(const char* what, const std::string& message) {
    if (!watch_.Interrupted())
      LogError("can't read the %s of %s in '%s': %s", what, kind_.name, path_, message.c_str());
    return false;
  }

  // The positions written here index the "figures" list and each record's array of figures alike;
  // -1 stands for one that the source does not have.
  void WriteHead(const Columns& columns) {
    json_->Key("name");
    json_->Text(kind_.name);
    json_->Key("measured");
    json_->Bool(summary_->measured);
    json_->Key("stored");
    json_->Integer(summary_->stored);
    json_->Key("figures");
    json_->BeginArray();
    for (int i = 0; i < columns.count; ++i) {
      json_->BeginObject();
      json_->Key("key");
      json_->Text(columns.figures[i]->column);
      json_->Key("label");
      json_->Text(columns.figures[i]->label);
      json_->EndObject();
    }
    json_->EndArray();
    json_->Key("plot");
    json_->BeginObject();
    json_->Key("x");
    json_->Integer(columns.x);
    json_->Key("y");
    json_->Integer(columns.y);
    json_->Key("colour");
    json_->Integer(columns.colour);
    json_->EndObject();
    json_->Key("rank");
    json_->Integer(columns.rank);
  }

  // Writes every record with both axes as a point, x, y and colour in a row
  // of one flat array, and keeps the top records for the table.
  bool WritePoints(const Columns& columns, Query* rows) {
    json_->Key("points");
    json_->BeginArray();
    for (bool more = !rows->Eof(); more; more = rows->Next()) {
      if (watch_.Interrupted()) return false;
      std::array<double, kMaxFigures> figures{};
      for (int i = 0; i < columns.count; ++i)
        figures[i] = columns.cells[i] < 0 ? std::numeric_limits<double>::quiet_NaN()
                                          : Figure(rows->Value(columns.cells[i]));
      // Taken from the first row that gives a number not below 0; it stays -1 when the query has
      // no such column.
      if (summary_->transactions < 0 && columns.transactions >= 0)
        summary_->transactions = LeadingInteger(rows->Value(columns.transactions));
      // Counts each row read, with or without a point, so "shown" can exceed the number of points.
      const int64_t order = summary_->shown++;
      // Unlike colour and rank, the axes are used without a test for -1: the source has to name
      // two figures that FindColumns keeps.
      const double x = figures[columns.x];
      const double y = figures[columns.y];
      if (std::isfinite(x) && std::isfinite(y)) {
        json_->Number(x, kPlotDigits);
        json_->Number(y, kPlotDigits);
        // A source without a colour still fills the third place, so the page can step by three:
        // point 3, counted from 0, starts at element 9.
        if (columns.colour >= 0)
          json_->Number(figures[columns.colour], kPlotDigits);
        else
          json_->Null();
      }
      const double key = columns.rank >= 0 ? figures[columns.rank] : 0;
      // Asked first, so that the id and the figures are copied just for records that may enter the
      // table, not for each row of the plot.
      if (top_.Admits(key, order)) {
        const char* id = columns.id >= 0 ? rows->Value(columns.id) : nullptr;
        top_.Add(TopRecord{key, order, id != nullptr ? id : "", figures});
      }
    }
    json_->EndArray();
    if (!rows->LastError().empty()) return Failed("records", rows->LastError());
    return !watch_.Interrupted();
  }

  // Writes the top records, best first.
  bool WriteRecords(int figure_count) {
    json_->Key("records");
    json_->BeginArray();
    for (const TopRecord& record : top_.TakeSorted()) {
      if (watch_.Interrupted()) return false;
      json_->BeginObject();
      json_->Key("id");
      json_->Text(record.id);
      if (!WriteHeadItem(record.id) || !WriteItems(record.id)) return false;
      json_->Key("figures");
      json_->BeginArray();
      // The array has a fixed size; its places from figure_count on were not filled from the query
      // and are left out.
      for (int i = 0; i < figure_count; ++i) json_->Number(record.figures[i], kTableDigits);
      json_->EndArray();
      if (!WriteExamples(record.id)) return false;
      json_->EndObject();
    }
    json_->EndArray();
    return true;
  }

  bool WriteHeadItem(const std::string& id) {
    json_->Key("head");
    if (kind_.head_select == nullptr) {
      json_->Null();
      return true;
    }
    Query head(database_);
    if (!head.Execute(kind_.head_select, id.c_str())) return Failed("heads", head.LastError());
    if (head.Eof())
      json_->Null();
    else
      WriteItem(catalogue_, head.Value(0), head.Value(1), json_);
    return true;
  }

  bool WriteItems(const std::string& id) {
    Query items(database_);
    if (!items.Execute(kind_.items_select, id.c_str())) return Failed("items", items.LastError());
    json_->Key("items");
    json_->BeginArray();
    for (bool more = !items.Eof(); more; more = items.Next())
      WriteItem(catalogue_, items.Value(0), items.Value(1), json_);
    json_->EndArray();
    if (!items.LastError().empty()) return Failed("items", items.LastError());
    return true;
  }

  // Writes the examples and whether more were kept; null and false when the
  // kind is not measured or its examples table is missing.
  bool WriteExamples(const std::string& id) {
    Query examples(database_);
    // Without measures the query is not run at all. This branch writes the same two keys as the
    // normal path, so the page finds both either way.
    if (!summary_->measured ||
        !examples.Execute(kind_.examples_select, id.c_str(), kMaxExamples + 1)) {
      if (summary_->measured && !SaysNoSuchTable(examples.LastError()))
        return Failed("examples", examples.LastError());
      json_->Key("examples");
      json_->Null();
      json_->Key("more");
      json_->Bool(false);
      return true;
    }
    json_->Key("examples");
    json_->BeginArray();
    int count = 0;
    // One row more than is written is asked for. With 101 rows the loop stops on the last with Eof
    // false, so "more" is true; with exactly 100, the Next after the hundredth reaches the end and
    // "more" is false.
    for (bool more = !examples.Eof(); more && count < kMaxExamples; more = examples.Next()) {
      json_->Cell(examples.Value(0));
      ++count;
    }
    json_->EndArray();
    json_->Key("more");
    // Asked before Finalize, as the answer depends on the row the statement stands on.
    json_->Bool(!examples.Eof());
    examples.Finalize();
    if (!examples.LastError().empty()) return Failed("examples", examples.LastError());
    return true;
  }

  const RecordKind& kind_;
  Database* database_;
  const char* path_;
  const FieldCatalogue& catalogue_;
  TopRecords top_;
  const InterruptWatch& watch_;
  JsonWriter* json_;
  // Not reset here: shown counts on from the caller's value and transactions is filled in while
  // negative, so a fresh KindSummary is needed.
  KindSummary* summary_;
};

}  // namespace

// Keeps the pointers as they are; Write dereferences the catalogue and the watch, so both have to
// be non-null and outlive this object.
PageRecords::PageRecords(Database* database, const char* path, const FieldCatalogue* catalogue,
                         int64_t limit, const InterruptWatch* watch)
    : database_(database), path_(path), catalogue_(catalogue), limit_(limit), watch_(watch) {}

bool PageRecords::WriteRules(JsonWriter* json, KindSummary* summary) {
  return Write(kRuleKind, json, summary);
}

bool PageRecords::WriteItemsets(JsonWriter* json, KindSummary* summary) {
  return Write(kItemsetKind, json, summary);
}

// A new KindWriter for each call, so that the top records of rules and of itemsets do not mix.
bool PageRecords::Write(const RecordKind& kind, JsonWriter* json, KindSummary* summary) {
  return KindWriter(kind, database_, path_, *catalogue_, limit_, *watch_, json, summary).Write();
}

}  // namespace vexmor
