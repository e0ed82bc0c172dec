// The capture database that command p writes: the FlowSink that numbers the
// catalogue and the flows, stages their rows as they come and loads them
// all at the end. A missing path gets a new capture, written beside it
// under a temporary name and renamed over the path once complete; an
// existing capture database gets the new flows after its own (IDs continue,
// new catalogue rows are added) in one write transaction. Anything else (a
// mining database, another database, a file that is none) is refused and
// left as it was, and so is every file when the command fails or is
// interrupted before the end.
//
// Values are stored byte for byte, line ends, ';' and backslashes included.
// A value that holds a NUL byte cannot be: the engine keeps every value as
// a NUL-terminated string and would cut it there. Such an item is left out
// of its flow and counted (dropped_values()), for the command to warn.
#ifndef VEXMOR_TRAFFIC_CAPTURE_WRITER_H_
#define VEXMOR_TRAFFIC_CAPTURE_WRITER_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/command_output.h"
#include "db/database.h"
#include "db/staging_file.h"
#include "traffic/flow_record.h"

namespace vexmor {

class CaptureWriter : public FlowSink, public CommandOutput {
 public:
  // REQUIRES: `path` outlives the writer.
  explicit CaptureWriter(const char* path);
  ~CaptureWriter() override;
  CaptureWriter(const CaptureWriter&) = delete;
  CaptureWriter& operator=(const CaptureWriter&) = delete;

  // Checks what `path` is, reads an existing capture's catalogue and last
  // IDs, and creates the staging files. Refusals name the file.
  Status Open();

  FieldId Field(std::string_view protocol, std::string_view field) override;
  Status Add(const FlowRecord& flow) override;

  // Loads the staged rows and makes them the capture: committed into the
  // existing file, or the new file renamed into place. A signal before that
  // point yields Status::Interrupted() with nothing changed; once it
  // succeeds, the closing status lines are written whatever signal comes.
  // REQUIRES: Open() succeeded.
  Status Commit() override;

  // Every file is left as it was: the new file beside the path goes with
  // the object, the transaction on an existing one is never committed.
  std::string Abandon(const std::string& activity, bool interrupted) override;

  int64_t flows() const { return next_id_ - first_id_; }
  int64_t dropped_values() const { return dropped_values_; }
  bool extends_existing() const { return existing_; }

 private:
  struct NewField {
    int64_t id;
    std::string protocol;
    std::string field;
  };

  Status CheckTarget();
  Status OpenNew();
  Status OpenExisting();
  Status ReadExisting();
  Status Run(const char* step, const std::string& sql);
  Status Load();

  const char* path_;
  std::string final_path_;  // path_, or the name its links end at
  std::string new_path_;    // the file written beside final_path_, until renamed
  bool existing_ = false;
  Database database_;
  std::unordered_map<std::string, FieldId> fields_;  // "<protocol>\0<field>"
  std::vector<NewField> new_fields_;
  int64_t last_field_id_ = 0;
  int64_t first_id_ = 1;
  int64_t next_id_ = 1;
  int64_t dropped_values_ = 0;
  std::string staging_directory_;
  StagingFile transactions_;
  StagingFile elements_;
};

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_CAPTURE_WRITER_H_
