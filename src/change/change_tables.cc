#include "change/change_tables.h"

#include <cmath>

#include "base/item_text.h"
#include "change/candidate_sets.h"
#include "db/field_key_table.h"
#include "find/result_writer.h"
#include "find/transaction_base.h"
#include "measure/record_measures.h"

namespace vexmor {

namespace {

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
  return DecodeItemText(value, decoded) == ItemTextDecoding::kDecoded ? std::string_view(*decoded)
                                                                      : value;
}

void StageSet(const CandidateSets& sets, const Change& change, int64_t id, int64_t explainer_id,
              StagingFile* row) {
  const int64_t n_b = sets.baseline_transactions();
  const int64_t n_i = sets.incident_transactions();
  row->Integer(id);
  row->Integer(change.baseline_count);
  row->Integer(n_b);
  row->Integer(change.incident_count);
  row->Integer(n_i);
  WriteFigure(Percentage(static_cast<uint32_t>(change.baseline_count), static_cast<uint32_t>(n_b)),
              row);
  WriteFigure(Percentage(static_cast<uint32_t>(change.incident_count), static_cast<uint32_t>(n_i)),
              row);
  WriteFigure(change.growth, row);
  WriteFigure(change.excess, row);
  WriteFigure(change.p_value, row);
  WriteFigure(change.q_value, row);
  row->Text(LabelName(change.label));
  if (explainer_id > 0) {
    row->Integer(explainer_id);
  } else {
    row->Verbatim("\\N");
  }
  row->EndRow();
}

}  // namespace

void StageChanges(const CandidateSets& sets, const std::vector<size_t>& order,
                  const TransactionBase& pooled, FieldKeyTable* keys, ChangeRows* rows) {
  const std::vector<Change>& changes = sets.changes();
  std::vector<int64_t> id_of(changes.size());
  for (size_t rank = 0; rank < order.size(); ++rank)
    id_of[order[rank]] = static_cast<int64_t>(rank + 1);
  std::string decoded;
  for (size_t rank = 0; rank < order.size(); ++rank) {
    const Change& change = changes[order[rank]];
    const int64_t id = static_cast<int64_t>(rank + 1);
    StageSet(sets, change, id,
             change.explained_by == Change::kNone ? 0 : id_of[change.explained_by], &rows->sets);
    for (const uint32_t item : sets.SetItems(change)) {
      const ItemToken token = SplitItemToken(pooled.ItemText(item));
      rows->items.Integer(id);
      rows->items.Verbatim(keys->Lookup(token.key).text);
      rows->items.Text(StoredValue(token.value, &decoded));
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

std::string ItemDisplay(std::string_view token) {
  const ItemToken item = SplitItemToken(token);
  std::string decoded;
  std::string text(item.key);
  text += " = ";
  text += StoredValue(item.value, &decoded);
  return text;
}

}  // namespace vexmor
