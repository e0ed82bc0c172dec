/*
 * Writes the tables and views of a database into a folder, one CSV file for each. WriteCsvFolder
 * goes through the tables and then the views, and stops at the first error; WriteFile runs the
 * query, opens the file and passes both to WriteRows, which writes a header and the rows. Field
 * quoting is left to WriteCsvField, for names and values alike.
 */
#include "convert/csv_export.h"

#include <cstring>

#include "base/interrupt.h"
#include "base/log.h"
#include "convert/csv_file_name.h"
#include "db/query.h"
#include "file/output_file.h"

namespace vexmor {

namespace {

constexpr int64_t kRowsPerPoll = 4096;
constexpr std::string_view kRowEnd = "\r\n";

void WriteRow(const Query& query, OutputFile* out) {
  for (int i = 0; i < query.ColumnCount(); ++i) {
    if (i > 0) out->Put(',');
    WriteCsvField(query.Value(i), out);
  }
  out->Write(kRowEnd);
}

void WriteHeader(const Query& query, OutputFile* out) {
  const std::vector<std::string>& names = query.ColumnNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out->Put(',');
    WriteCsvField(names[i].c_str(), out);
  }
  out->Write(kRowEnd);
}

// The rows of `query`, whose first step was taken, after the header.
Status WriteRows(Query* query, const std::string& what, OutputFile* out, ExportCounts* counts) {
  // Written before the first row is looked at, so an empty table still gets its column names.
  WriteHeader(*query, out);
  for (; !query->Eof(); query->Next()) {
    // The row count runs on across files, so many small tables together also reach the poll.
    if (++counts->rows % kRowsPerPoll == 0 && InterruptRequested()) return Status::Interrupted();
    WriteRow(*query, out);
  }
  // The loop may have ended on an error instead of the last row, and a file cut short must not
  // pass as complete.
  if (!query->LastError().empty())
    return Status::Failure("can't read %s: %s", what.c_str(), query->LastError().c_str());
  return Status();
}

// One table or view as one file. A view that the engine cannot run is
// named in a warning and gets no file.
Status WriteFile(Database* source, const std::string& name, bool view, const std::string& folder,
                 ExportCounts* counts) {
  const std::string what = std::string(view ? "view '" : "table '") + name + "'";
  Query query(source);
  if (!query.Execute("SELECT * FROM '%q';", name.c_str())) {
    // A table that can't be read ends the export, while a view is skipped. The output is not open
    // yet, so no file is left for it.
    if (!view) return Status::Failure("can't read %s: %s", what.c_str(), query.LastError().c_str());
    LogWarning("%s left out: %s", what.c_str(), query.LastError().c_str());
    return Status();
  }
  const std::string file_name = CsvFileName(name);
  if (file_name != name + ".csv")
    LogWarning("%s is written as '%s', a name that stays inside the folder", what.c_str(),
               file_name.c_str());
  const std::string path = folder + "/" + file_name;
  OutputFile out;
  if (!out.OpenForAppend(path)) return Status::Failure("can't write '%s'", path.c_str());
  VEXMOR_RETURN_IF_ERROR(WriteRows(&query, what, &out, counts));
  // The writes above return nothing, so a failed one can show up only in these two calls.
  if (!out.Sync() || !out.Close()) return Status::Failure("writing '%s' failed", path.c_str());
  // Counted once the file is complete, unlike the rows, which are counted as they come.
  ++(view ? counts->others : counts->tables);
  return Status();
}

}  // namespace

void WriteCsvField(const char* value, OutputFile* out) {
  // A null leaves the field bare, while an empty text falls through to the quoted form and becomes
  // "", so the two stay distinct.
  if (value == nullptr) return;
  const std::string_view text(value);
  if (!text.empty() && text.find_first_of(",\"\r\n") == std::string_view::npos)
    return out->Write(text);
  out->Put('"');
  for (size_t start = 0;;) {
    const size_t quote = text.find('"', start);
    // Copies up to and including the next quote, which is then doubled. For a"b the first turn
    // writes a" and one more quote, the second writes b, giving "a""b" with the outer quotes.
    out->Write(text.substr(start, quote == std::string_view::npos ? quote : quote + 1 - start));
    if (quote == std::string_view::npos) break;
    out->Put('"');
    start = quote + 1;
  }
  out->Put('"');
}

Status WriteCsvFolder(Database* source, const StoredSchema& schema, const std::string& folder,
                      ExportCounts* counts) {
  for (const StoredTable& table : schema.tables)
    VEXMOR_RETURN_IF_ERROR(WriteFile(source, table.name, false, folder, counts));
  for (const std::string& view : schema.ViewNames())
    VEXMOR_RETURN_IF_ERROR(WriteFile(source, view, true, folder, counts));
  return Status();
}

}  // namespace vexmor
