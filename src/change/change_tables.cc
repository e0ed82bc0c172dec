/*
 * Writes judged changes as three sets of rows: a record per change, its items and its example
 * transactions, joined by an id. The id is the change's place in `order`, counted from 1. The
 * sequence of writes is the column sequence, so StageRecord, WriteFigures and WriteItem together
 * fix the layout, and a write added to one shifts the columns that follow.
 */
#include "change/change_tables.h"

#include <cmath>

#include "base/item_text.h"
#include "base/percentage.h"
#include "change/candidate_sets.h"
#include "db/field_key_table.h"
#include "find/result_writer.h"
#include "find/transaction_base.h"
#include "measure/record_measures.h"

namespace vexmor {

namespace {

// Growth is infinite for a set the baseline never held, and is written as a word instead of going
// through FormatMeasure.
void WriteFigure(double value, StagingFile* file) {
  if (std::isinf(value)) {
    file->Verbatim("inf");
    return;
  }
  char text[kMaxMeasureLength];
  file->Verbatim(std::string_view(text, FormatMeasure(value, text)));
}

// The value of an item token as stored: decoded when it is marked.
std::string_view StoredValue(std::string_view value, std::string* decoded) {
  // The view points into `value` or into *decoded, so both must outlive its use.
  return DecodeItemText(value, decoded) == ItemTextDecoding::kDecoded ? std::string_view(*decoded)
                                                                      : value;
}

// Ids start at 1, so 0 stands for no explainer and becomes \N, the SQL NULL of bulk-load text.
void WriteId(int64_t id, StagingFile* row) {
  if (id > 0) {
    row->Integer(id);
  } else {
    row->Verbatim("\\N");
  }
}

void WritePercent(int64_t part, int64_t whole, StagingFile* row) {
  // A rule's body may be absent from one side, and 0 of 0 has no confidence to store.
  if (whole == 0) {
    row->Verbatim("\\N");
    return;
  }
  WriteFigure(Percentage(part, whole), row);
}

// The figures both kinds store after their counts, from the supports on.
void WriteFigures(const Change& change, int64_t n_b, int64_t n_i, bool rule, int64_t explainer_id,
                  StagingFile* row) {
  WritePercent(change.baseline_count, n_b, row);
  WritePercent(change.incident_count, n_i, row);
  if (rule) {
    WritePercent(change.baseline_count, change.baseline_body, row);
    WritePercent(change.incident_count, change.incident_body, row);
  }
  WriteFigure(change.growth, row);
  WriteFigure(change.excess, row);
  WriteFigure(change.p_value, row);
  WriteFigure(change.q_value, row);
  row->Text(LabelName(change.label));
  WriteId(explainer_id, row);
  row->EndRow();
}

// The item token `token` as a field id and a stored value.
void WriteItem(std::string_view token, FieldKeyTable* keys, StagingFile* row) {
  std::string decoded;
  const ItemToken item = SplitItemToken(token);
  row->Verbatim(keys->Lookup(item.key).text);
  row->Text(StoredValue(item.value, &decoded));
}

// A rule's row has six columns more than an itemset's: the head's field id and value, the two body
// counts and the two confidences. WriteFigures ends the row.
void StageRecord(const CandidateSets& sets, const Change& change, int64_t id, int64_t explainer_id,
                 const TransactionBase& pooled, FieldKeyTable* keys, StagingFile* row) {
  const int64_t n_b = sets.baseline_transactions();
  const int64_t n_i = sets.incident_transactions();
  const bool rule = change.head != Change::kNoHead;
  row->Integer(id);
  if (rule) WriteItem(pooled.ItemText(sets.HeadItem(change)), keys, row);
  row->Integer(change.baseline_count);
  if (rule) row->Integer(change.baseline_body);
  row->Integer(n_b);
  row->Integer(change.incident_count);
  if (rule) row->Integer(change.incident_body);
  row->Integer(n_i);
  WriteFigures(change, n_b, n_i, rule, explainer_id, row);
}

}  // namespace

void StageChanges(const CandidateSets& sets, const std::vector<size_t>& order,
                  const TransactionBase& pooled, FieldKeyTable* keys, ChangeRows* rows) {
  const std::vector<Change>& changes = sets.changes();
  // `explained_by` is an index into `changes`, not a rank, so the ids are all worked out before
  // the first row is written. With order {2, 0, 1}, id_of is {2, 3, 1}.
  std::vector<int64_t> id_of(changes.size());
  for (size_t rank = 0; rank < order.size(); ++rank)
    id_of[order[rank]] = static_cast<int64_t>(rank + 1);
  for (size_t rank = 0; rank < order.size(); ++rank) {
    const Change& change = changes[order[rank]];
    const int64_t id = static_cast<int64_t>(rank + 1);
    StageRecord(sets, change, id,
                change.explained_by == Change::kNone ? 0 : id_of[change.explained_by], pooled, keys,
                &rows->records);
    // For a rule these are the body's items; the head is in the record already.
    for (const uint32_t item : sets.SetItems(change)) {
      rows->items.Integer(id);
      WriteItem(pooled.ItemText(item), keys, &rows->items);
      rows->items.EndRow();
    }
    for (const char* example : sets.Examples(change)) {
      rows->transactions.Integer(id);
      if (example == nullptr) {
        rows->transactions.Verbatim("\\N");
      } else {
        rows->transactions.Text(example);
      }
      rows->transactions.EndRow();
    }
  }
}

// The text is built by copying, so it doesn't depend on `decoded` or `token` afterwards.
std::string ItemDisplay(std::string_view token) {
  const ItemToken item = SplitItemToken(token);
  std::string decoded;
  std::string text(item.key);
  text += " = ";
  text += StoredValue(item.value, &decoded);
  return text;
}

}  // namespace vexmor
