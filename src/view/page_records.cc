#include "view/page_records.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <queue>
#include <vector>

#include "base/interrupt.h"
#include "base/log.h"
#include "base/number_text.h"
#include "db/database.h"
#include "db/field_key_table.h"
#include "db/query.h"
#include "db/result_table.h"
#include "file/output_file.h"
#include "view/json_text.h"

namespace vexmor {

constexpr int kMaxFigures = 8;

// A figure column of a record query. An optional one (a column that later
// releases add to the measures) is shown only when the table has it.
struct FigureColumn {
  const char* column;
  const char* label;
  bool optional;
};

// One way to read a kind's records: one row per record, its id and its
// figures, the plot's axes and the table's default order named by column.
struct RecordSource {
  const char* select;
  const char* id_column;
  std::array<FigureColumn, kMaxFigures> figures;  // ends at a null column
  const char* plot_x;
  const char* plot_y;
  const char* plot_colour;  // null: the plot colours by how many records a bin holds
  const char* rank;         // the figure that picks the top records
};

struct RecordKind {
  const char* name;  // the key of the page's data, "rules" or "itemsets"
  const char* table;
  RecordSource measured;    // command m's figures
  RecordSource stored;      // the figures command s stored
  const char* head_select;  // the head item of one record; null for itemsets
  const char* items_select;
  const char* examples_select;
};

namespace {

// Examples written per record; one more is read to tell that there are more.
constexpr int kMaxExamples = 100;
// Digits of the plot's figures: finer than any screen's pixels.
constexpr int kPlotDigits = 5;
constexpr int kTableDigits = 17;

const RecordKind kRules = {
    "rules",
    "Rules",
    {"SELECT * FROM Rule_Measures;",
     "Rule_ID",
     {{{"Support", "Support (%)", false},
       {"Confidence", "Confidence (%)", false},
       {"Lift", "Lift", false},
       {"Leverage", "Leverage", false},
       {"Conviction", "Conviction", false},
       {"Improvement", "Improvement", true},
       {"Agrees", "Agrees", false}}},
     "Support",
     "Confidence",
     "Lift",
     "Lift"},
    {"SELECT ID, Support, Confidence FROM Rules;",
     "ID",
     {{{"Support", "Stored support (%)", false}, {"Confidence", "Stored confidence (%)", false}}},
     "Support",
     "Confidence",
     nullptr,
     "Support"},
    "SELECT Head, Value FROM Rules WHERE ID = %Q;",
    "SELECT Field, Value FROM Elements WHERE Rule_ID = %Q;",
    "SELECT Trans_ID FROM Rule_Transactions WHERE Rule_ID = %Q LIMIT %d;",
};

const RecordKind kItemsets = {
    "itemsets",
    "Itemsets",
    {"SELECT m.Itemset_ID AS Itemset_ID, m.Transactions AS Transactions, "
     "m.Support AS Support, i.Elements AS Items, m.Agrees AS Agrees "
     "FROM Itemset_Measures m, Itemsets i WHERE i.ID = m.Itemset_ID;",
     "Itemset_ID",
     {{{"Support", "Support (%)", false}, {"Items", "Items", false}, {"Agrees", "Agrees", false}}},
     "Support",
     "Items",
     nullptr,
     "Support"},
    {"SELECT ID, Support, Elements AS Items FROM Itemsets;",
     "ID",
     {{{"Support", "Stored support (%)", false}, {"Items", "Items", false}}},
     "Support",
     "Items",
     nullptr,
     "Support"},
    nullptr,
    "SELECT Field, Value FROM Items WHERE Itemset_ID = %Q;",
    "SELECT Trans_ID FROM Itemset_Transactions WHERE Itemset_ID = %Q LIMIT %d;",
};

// A cell read as a figure: NaN for NULL and for text that is not wholly a
// number.
double Figure(const char* cell) {
  if (cell == nullptr || cell[0] == '\0') return std::numeric_limits<double>::quiet_NaN();
  char* end = nullptr;
  const double value = std::strtod(cell, &end);
  return *end == '\0' ? value : std::numeric_limits<double>::quiet_NaN();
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
  columns.transactions = rows.ColumnIndex("Transactions");
  for (const FigureColumn& figure : source.figures) {
    if (figure.column == nullptr) break;
    const int cell = rows.ColumnIndex(figure.column);
    if (cell < 0 && figure.optional) continue;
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

// A record kept for the table.
struct TopRecord {
  double key;     // the ranking figure; NaN ranks last
  int64_t order;  // position in the query: ties keep it
  std::string id;
  std::array<double, kMaxFigures> figures;
};

// True when `a` ranks before `b`.
bool RanksBefore(const TopRecord& a, const TopRecord& b) {
  const bool a_number = !std::isnan(a.key);
  const bool b_number = !std::isnan(b.key);
  if (a_number != b_number) return a_number;
  if (a_number && a.key != b.key) return a.key > b.key;
  return a.order < b.order;
}

// The `limit` best records of a stream, held in a heap whose top is the
// worst kept, so that a record that would not enter costs one comparison.
class TopRecords {
 public:
  explicit TopRecords(int64_t limit) : limit_(static_cast<size_t>(limit)) {}

  bool Admits(double key, int64_t order) const {
    if (heap_.size() < limit_) return true;
    if (limit_ == 0) return false;
    TopRecord probe;
    probe.key = key;
    probe.order = order;
    return RanksBefore(probe, heap_.top());
  }

  void Add(TopRecord record) {
    heap_.push(std::move(record));
    if (heap_.size() > limit_) heap_.pop();
  }

  // The records kept, best first; empties the heap.
  std::vector<TopRecord> TakeSorted() {
    std::vector<TopRecord> records;
    records.reserve(heap_.size());
    while (!heap_.empty()) {
      records.push_back(heap_.top());
      heap_.pop();
    }
    std::reverse(records.begin(), records.end());
    return records;
  }

 private:
  size_t limit_;
  std::priority_queue<TopRecord, std::vector<TopRecord>, decltype(&RanksBefore)> heap_{
      &RanksBefore};
};

// Writes the separator before every element of a JSON array but the first.
class ArraySeparator {
 public:
  explicit ArraySeparator(OutputFile* out) : out_(out) {}
  void Next() {
    if (!first_) out_->Put(',');
    first_ = false;
  }

 private:
  OutputFile* out_;
  bool first_ = true;
};

void WriteItem(const FieldCatalogue& catalogue, const char* field, const char* value,
               OutputFile* out) {
  const auto names = catalogue.find(LeadingInteger(field));
  out->Put('[');
  if (field == nullptr || names == catalogue.end() || !names->second.has_protocol)
    out->Write("null");
  else
    WriteJsonText(names->second.protocol, out);
  out->Put(',');
  if (field == nullptr || names == catalogue.end() || !names->second.has_field)
    out->Write("null");
  else
    WriteJsonText(names->second.field, out);
  out->Put(',');
  WriteJsonCell(value, out);
  out->Put(']');
}

}  // namespace

bool ReadFieldCatalogue(Database* database, const char* path, FieldCatalogue* catalogue) {
  ResultTable table(database);
  if (!table.Execute("%s", kReadFieldTypeSql)) {
    if (SaysNoSuchTable(table.LastError()))
      LogError("'%s' is not a mining database (it has no Field_Type table)", path);
    else
      LogError("can't read Field_Type of '%s': %s", path, table.LastError().c_str());
    return false;
  }
  if (table.ColumnCount() < kFieldTypeColumns) return true;
  for (int row = 0; row < table.RowCount(); ++row) {
    const char* protocol = table.Cell(row, kFieldTypeProtocol);
    const char* field = table.Cell(row, kFieldTypeField);
    (*catalogue)[LeadingInteger(table.Cell(row, kFieldTypeId))] =
        FieldNames{protocol != nullptr ? protocol : "", field != nullptr ? field : "",
                   protocol != nullptr, field != nullptr};
  }
  return true;
}

PageRecords::PageRecords(Database* database, const char* path, const FieldCatalogue* catalogue,
                         int64_t limit, const InterruptWatch* watch)
    : database_(database), path_(path), catalogue_(catalogue), limit_(limit), watch_(watch) {}

bool PageRecords::WriteRules(OutputFile* out, KindSummary* summary) {
  return Write(kRules, out, summary);
}

bool PageRecords::WriteItemsets(OutputFile* out, KindSummary* summary) {
  return Write(kItemsets, out, summary);
}

namespace {

// The reading of one kind into the page. Each statement that fails is
// reported once, naming the database, unless an interrupt stopped it.
class KindWriter {
 public:
  KindWriter(const RecordKind& kind, Database* database, const char* path,
             const FieldCatalogue& catalogue, int64_t limit, const InterruptWatch& watch,
             OutputFile* out, KindSummary* summary)
      : kind_(kind), database_(database), path_(path), catalogue_(catalogue), top_(limit),
        watch_(watch), out_(out), summary_(summary) {}

  bool Write() {
    ResultTable count(database_);
    if (!count.Execute("SELECT count(*) FROM %s;", kind_.table)) {
      if (!SaysNoSuchTable(count.LastError())) return Failed("count", count.LastError());
      out_->Write("null");
      return true;
    }
    summary_->present = true;
    summary_->stored = LeadingInteger(count.Cell(0, 0));
    Query rows(database_);
    const RecordSource* source = &kind_.measured;
    if (!rows.Execute("%s", source->select)) {
      if (!SaysNoSuchTable(rows.LastError())) return Failed("measures", rows.LastError());
      source = &kind_.stored;
      if (!rows.Execute("%s", source->select)) return Failed("figures", rows.LastError());
    }
    summary_->measured = source == &kind_.measured;
    const Columns columns = FindColumns(*source, rows);
    WriteHead(columns);
    if (!WritePoints(columns, &rows)) return false;
    out_->Write(",\"records\":[");
    if (!WriteRecords(columns.count)) return false;
    out_->Write("],\"shown\":");
    out_->WriteDecimal(summary_->shown);
    out_->Write(",\"transactions\":");
    if (summary_->transactions >= 0)
      out_->WriteDecimal(summary_->transactions);
    else
      out_->Write("null");
    out_->Put('}');
    return true;
  }

 private:
  bool Failed(const char* what, const std::string& message) {
    if (!watch_.Interrupted())
      LogError("can't read the %s of %s in '%s': %s", what, kind_.name, path_, message.c_str());
    return false;
  }

  void WriteHead(const Columns& columns) {
    out_->Write("{\"name\":\"");
    out_->Write(kind_.name);
    out_->Write("\",\"measured\":");
    out_->Write(summary_->measured ? "true" : "false");
    out_->Write(",\"stored\":");
    out_->WriteDecimal(summary_->stored);
    out_->Write(",\"figures\":[");
    ArraySeparator figures(out_);
    for (int i = 0; i < columns.count; ++i) {
      figures.Next();
      out_->Write("{\"key\":");
      WriteJsonText(columns.figures[i]->column, out_);
      out_->Write(",\"label\":");
      WriteJsonText(columns.figures[i]->label, out_);
      out_->Put('}');
    }
    out_->Write("],\"plot\":[");
    out_->WriteDecimal(columns.x);
    out_->Put(',');
    out_->WriteDecimal(columns.y);
    out_->Put(',');
    out_->WriteDecimal(columns.colour);
    out_->Write("],\"rank\":");
    out_->WriteDecimal(columns.rank);
  }

  // Writes every record with both axes as a point, x, y and colour in a row,
  // and keeps the top records for the table.
  bool WritePoints(const Columns& columns, Query* rows) {
    out_->Write(",\"points\":[");
    ArraySeparator points(out_);
    for (bool more = !rows->Eof(); more; more = rows->Next()) {
      if (watch_.Interrupted()) return false;
      std::array<double, kMaxFigures> figures{};
      for (int i = 0; i < columns.count; ++i)
        figures[i] = columns.cells[i] < 0 ? std::numeric_limits<double>::quiet_NaN()
                                          : Figure(rows->Value(columns.cells[i]));
      if (summary_->transactions < 0 && columns.transactions >= 0)
        summary_->transactions = LeadingInteger(rows->Value(columns.transactions));
      const int64_t order = summary_->shown++;
      const double x = figures[columns.x];
      const double y = figures[columns.y];
      if (std::isfinite(x) && std::isfinite(y)) {
        points.Next();
        WriteJsonNumber(x, kPlotDigits, out_);
        out_->Put(',');
        WriteJsonNumber(y, kPlotDigits, out_);
        out_->Put(',');
        if (columns.colour >= 0)
          WriteJsonNumber(figures[columns.colour], kPlotDigits, out_);
        else
          out_->Write("null");
      }
      const double key = columns.rank >= 0 ? figures[columns.rank] : 0;
      if (top_.Admits(key, order)) {
        const char* id = columns.id >= 0 ? rows->Value(columns.id) : nullptr;
        top_.Add(TopRecord{key, order, id != nullptr ? id : "", figures});
      }
    }
    out_->Put(']');
    if (!rows->LastError().empty()) return Failed("records", rows->LastError());
    return !watch_.Interrupted();
  }

  // Writes the top records, best first: [id, head, [items], [figures],
  // [examples] or null, more examples].
  bool WriteRecords(int figure_count) {
    ArraySeparator records(out_);
    for (const TopRecord& record : top_.TakeSorted()) {
      if (watch_.Interrupted()) return false;
      records.Next();
      out_->Put('[');
      WriteJsonText(record.id, out_);
      out_->Put(',');
      if (!WriteHeadItem(record.id) || !WriteItems(record.id)) return false;
      out_->Write(",[");
      for (int i = 0; i < figure_count; ++i) {
        if (i > 0) out_->Put(',');
        WriteJsonNumber(record.figures[i], kTableDigits, out_);
      }
      out_->Write("],");
      if (!WriteExamples(record.id)) return false;
      out_->Put(']');
    }
    return true;
  }

  bool WriteHeadItem(const std::string& id) {
    if (kind_.head_select == nullptr) {
      out_->Write("null,");
      return true;
    }
    Query head(database_);
    if (!head.Execute(kind_.head_select, id.c_str())) return Failed("heads", head.LastError());
    if (head.Eof())
      out_->Write("null");
    else
      WriteItem(catalogue_, head.Value(0), head.Value(1), out_);
    out_->Put(',');
    return true;
  }

  bool WriteItems(const std::string& id) {
    Query items(database_);
    if (!items.Execute(kind_.items_select, id.c_str())) return Failed("items", items.LastError());
    out_->Put('[');
    ArraySeparator separator(out_);
    for (bool more = !items.Eof(); more; more = items.Next()) {
      separator.Next();
      WriteItem(catalogue_, items.Value(0), items.Value(1), out_);
    }
    out_->Put(']');
    if (!items.LastError().empty()) return Failed("items", items.LastError());
    return true;
  }

  // Writes the examples as an array and whether more were kept, or null,0
  // when the kind is not measured or its examples table is missing.
  bool WriteExamples(const std::string& id) {
    Query examples(database_);
    if (!summary_->measured ||
        !examples.Execute(kind_.examples_select, id.c_str(), kMaxExamples + 1)) {
      if (summary_->measured && !SaysNoSuchTable(examples.LastError()))
        return Failed("examples", examples.LastError());
      out_->Write("null,0");
      return true;
    }
    out_->Put('[');
    int count = 0;
    for (bool more = !examples.Eof(); more && count < kMaxExamples; more = examples.Next()) {
      if (count++ > 0) out_->Put(',');
      WriteJsonCell(examples.Value(0), out_);
    }
    const bool cut = !examples.Eof();
    out_->Write(cut ? "],1" : "],0");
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
  OutputFile* out_;
  KindSummary* summary_;
};

}  // namespace

bool PageRecords::Write(const RecordKind& kind, OutputFile* out, KindSummary* summary) {
  return KindWriter(kind, database_, path_, *catalogue_, limit_, *watch_, out, summary).Write();
}

}  // namespace vexmor
