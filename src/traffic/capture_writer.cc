/*
 * Collects flows one at a time and turns them into rows of an SQLite 2 capture database, leaving
 * an existing capture unwritten until the end. Open settles whether the path is new or existing
 * and sets the id counters, which Field and Add then advance while filling memory and two staging
 * files. Commit closes the staging files and loads them with the queued catalogue rows in one
 * transaction; a new capture is then renamed into place. Until that rename, the destructor owns
 * the new file and removes it.
 */
#include "traffic/capture_writer.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/interrupt.h"
#include "base/status_line.h"
#include "db/capture_schema.h"
#include "db/database_file.h"
#include "db/query.h"
#include "file/replaced_path.h"
#include "file/temp_file.h"

namespace vexmor {

namespace {

// The NUL between the parts keeps pairs apart that would otherwise join to the same text: "ab"
// with "c" and "a" with "bc" both give "abc" without it.
std::string FieldKey(std::string_view protocol, std::string_view field) {
  std::string key(protocol);
  key += '\0';
  key += field;
  return key;
}

// A null text counts as 0, so a table with no last id starts numbering at 1.
int64_t ToInteger(const char* text) {
  return text == nullptr ? 0 : std::strtoll(text, nullptr, 10);
}

}  // namespace

CaptureWriter::CaptureWriter(const char* path) : path_(path), database_("") {}

// The database is closed before its files are removed. new_path_ is empty for an existing capture
// and after a successful rename, so only an unfinished new file and its rollback journal are
// deleted.
CaptureWriter::~CaptureWriter() {
  database_.Close();
  if (new_path_.empty()) return;
  std::remove(new_path_.c_str());
  std::remove((new_path_ + "-journal").c_str());
}

Status CaptureWriter::Open() {
  VEXMOR_RETURN_IF_ERROR(CheckTarget());
  // CheckTarget has just set existing_, so the order of these two steps matters.
  VEXMOR_RETURN_IF_ERROR(existing_ ? OpenExisting() : OpenNew());
  const Status temporary = FindTempDirectory(&staging_directory_);
  if (!temporary.ok())
    return temporary.WithPrefix("no staging files for '" + std::string(path_) +
                                "'; left as it was: ");
  if (!transactions_.Create(staging_directory_, "vexmor-flows-") ||
      !elements_.Create(staging_directory_, "vexmor-items-"))
    return Status::Failure("no staging files for '%s'; left as it was", path_);
  return Status();
}

Status CaptureWriter::CheckTarget() {
  // The engine's name for a database that keeps nothing, and no name at all.
  if (*path_ == '\0' || std::strcmp(path_, ":memory:") == 0)
    return Status::Failure("capture database path '%s' names no file", path_);
  int error = 0;
  // Only a missing path or an SQLite 2 file gets past this switch. An empty file is refused too,
  // not treated as a new capture.
  switch (InspectDatabaseFile(path_, &error)) {
    case DatabaseFile::kMissing:
      existing_ = false;
      return Status();
    case DatabaseFile::kSqlite2:
      existing_ = true;
      return Status();
    case DatabaseFile::kEmpty:
      return Status::Failure(
          "capture database '%s' is an empty file, not a database; left as it was", path_);
    case DatabaseFile::kSqlite3:
      return Status::Failure(
          "capture database '%s' is an SQLite 3 database; this tool writes SQLite 2 databases "
          "only; left as it was",
          path_);
    case DatabaseFile::kOther:
      return Status::Failure("capture database '%s' is not an SQLite 2 database; left as it was",
                             path_);
    case DatabaseFile::kUnreadable:
      break;
  }
  return Status::SystemFailure(error, "can't open capture database '%s'", path_);
}

// The new capture is written under a unique name in the same directory, so
// that the rename that completes it never crosses a file system.
Status CaptureWriter::OpenNew() {
  // A link that names no file yet gets the file at its end, as x's output
  // does, rather than being replaced by it.
  if (!FinalName(path_, false, &final_path_)) final_path_ = path_;
  std::string pattern = final_path_ + ".new-XXXXXX";
  // mkstemp writes the name it chose over the X's in pattern, which is why pattern is the file's
  // real name below.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return Status::SystemFailure(errno, "can't create capture database '%s'", path_);
  // The mode of a file the user creates, not mkstemp's owner-only one.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
  // file gets 0666 & ~022 = 0644.
  umask(mask);
  // errno is saved here because close may overwrite it.
  const int mode_error = fchmod(fd, 0666 & ~mask) != 0 ? errno : 0;
  close(fd);
  // Recorded before the error checks, so that the destructor removes the file if either of them
  // returns.
  new_path_ = pattern;
  if (mode_error != 0)
    return Status::SystemFailure(mode_error, "can't create capture database '%s'", path_);
  if (!database_.Open(new_path_))
    return Status::Failure("can't create capture database '%s': %s", path_,
                           database_.LastError().c_str());
  return Status();
}

Status CaptureWriter::OpenExisting() {
  if (!database_.Open(path_))
    return Status::Failure("can't open capture database '%s': %s", path_,
                           database_.LastError().c_str());
  Query tables(&database_);
  if (!tables.Execute("%s", kCaptureTablesSql))
    return Status::Failure("can't read the schema of '%s': %s; left as it was", path_,
                           tables.LastError().c_str());
  int found = 0;
  for (; !tables.Eof(); tables.Next()) ++found;
  if (found != 3)
    return Status::Failure(
        "'%s' is a database without a capture's transactions, Elements and Field_Type tables "
        "(a mining database?); left as it was",
        path_);
  return ReadExisting();
}

Status CaptureWriter::ReadExisting() {
  Query query(&database_);
  if (!query.Execute("%s", kLastTransactionIdSql))
    return Status::Failure("reading '%s' failed: %s", path_, query.LastError().c_str());
  // With a last id of 41 both become 42. first_id_ then stays put, so flows() counts only the
  // flows added by this run.
  first_id_ = next_id_ = ToInteger(query.Eof() ? nullptr : query.Value(0)) + 1;
  if (!query.Execute("%s", kLastFieldIdSql))
    return Status::Failure("reading '%s' failed: %s", path_, query.LastError().c_str());
  // This holds the last id in use, not the next free one: Field increments it before use.
  last_field_id_ = ToInteger(query.Eof() ? nullptr : query.Value(0));
  if (!query.Execute("%s", kCaptureCatalogueSql))
    return Status::Failure("reading the catalogue of '%s' failed: %s", path_,
                           query.LastError().c_str());
  for (; !query.Eof(); query.Next()) {
    const char* protocol = query.Value(1);
    const char* field = query.Value(2);
    // If the catalogue lists a pair twice, emplace keeps the id of the first row.
    fields_.emplace(FieldKey(protocol ? protocol : "", field ? field : ""),
                    static_cast<FieldId>(ToInteger(query.Value(0))));
  }
  // The loop also ends when a read fails; going on with a partial catalogue would number known
  // fields again.
  if (!query.LastError().empty())
    return Status::Failure("reading the catalogue of '%s' failed: %s", path_,
                           query.LastError().c_str());
  return Status();
}

// A single emplace does both lookup and insertion, with 0 standing in until a new pair gets its
// id. New pairs are only queued here; Load writes their rows.
FieldId CaptureWriter::Field(std::string_view protocol, std::string_view field) {
  auto [entry, added] = fields_.emplace(FieldKey(protocol, field), 0);
  if (added) {
    entry->second = static_cast<FieldId>(++last_field_id_);
    new_fields_.push_back({last_field_id_, std::string(protocol), std::string(field)});
  }
  return entry->second;
}

Status CaptureWriter::Add(const FlowRecord& flow) {
  const int64_t id = next_id_++;
  // COPY fills columns by position, so the order of these calls has to match the table's columns.
  transactions_.Integer(id);
  transactions_.Integer(flow.first_s);
  transactions_.Integer(flow.first_us);
  transactions_.Integer(flow.last_s);
  transactions_.Integer(flow.last_us);
  transactions_.Integer(flow.bytes);
  transactions_.Integer(flow.packets);
  transactions_.EndRow();
  for (const FlowItem& item : flow.items) {
    if (item.value.find('\0') != std::string_view::npos) {
      // Only the item is skipped; the flow keeps its row and its id.
      ++dropped_values_;
      continue;
    }
    elements_.Integer(id);
    elements_.Integer(item.field);
    elements_.Text(item.value);
    elements_.EndRow();
  }
  return Status();
}

Status CaptureWriter::Run(const char* step, const std::string& sql) {
  if (InterruptRequested()) return Status::Interrupted();
  Query query(&database_);
  // The SQL goes in as an argument, so a '%' inside it is not read as a format directive.
  if (query.Execute("%s", sql.c_str())) return Status();
  // A statement may fail because a signal stopped it; checking again reports that as an
  // interruption, not as a database error.
  if (InterruptRequested()) return Status::Interrupted();
  return Status::Failure("%s in '%s' failed: %s; left as it was", step, path_,
                         query.LastError().c_str());
}

// One write transaction: the tables of a new capture, the new catalogue
// rows, then both COPYs, committed together.
Status CaptureWriter::Load() {
  VEXMOR_RETURN_IF_ERROR(Run("starting the write", "BEGIN;"));
  if (!existing_)
    for (const char* sql : kCreateCaptureSql)
      VEXMOR_RETURN_IF_ERROR(Run("creating the tables", sql));
  for (const NewField& field : new_fields_) {
    Query query(&database_);
    if (!query.Execute(kInsertFieldSql, std::to_string(field.id).c_str(), field.protocol.c_str(),
                       field.field.c_str()))
      return Status::Failure("adding field %s.%s to '%s' failed: %s; left as it was",
                             field.protocol.c_str(), field.field.c_str(), path_,
                             query.LastError().c_str());
  }
  VEXMOR_RETURN_IF_ERROR(
      Run("loading the flows", transactions_.CopyStatement(kCaptureTransactionsTable, '\'')));
  VEXMOR_RETURN_IF_ERROR(
      Run("loading the flows' items", elements_.CopyStatement(kCaptureElementsTable, '\'')));
  return Run("committing the flows", "COMMIT;");
}

Status CaptureWriter::Commit() {
  assert(database_.IsOpen());
  // The load reads these files, so they must be completely written first, and a write error has to
  // end the run before the transaction begins.
  if (!transactions_.Close() || !elements_.Close())
    return Status::Failure("writing the staging files in '%s' failed; '%s' left as it was",
                           staging_directory_.c_str(), path_);
  database_.StopOnInterrupt(true);
  VEXMOR_RETURN_IF_ERROR(Load());
  database_.Close();
  if (!existing_) {
    // Checked only for a new capture, which is still under its temporary name. An existing one has
    // been changed by the COMMIT, so reporting an interruption would be untrue.
    if (InterruptRequested()) return Status::Interrupted();
    if (std::rename(new_path_.c_str(), final_path_.c_str()) != 0)
      return Status::SystemFailure(errno, "can't put capture database '%s' in place", path_);
    // Ends the destructor's claim on the temporary name.
    new_path_.clear();
  }
  KeepStatusThroughInterrupts();  // in place: a signal comes too late to stop the run
  return Status();
}

// Only builds the message, which is empty unless the run was interrupted; the destructor does the
// cleaning up.
std::string CaptureWriter::Abandon(const std::string& activity, bool interrupted) {
  return interrupted ? LeftAsItWas(activity, path_) : std::string();
}

}  // namespace vexmor
