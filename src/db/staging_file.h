// A ';'-delimited file of one table's rows in the temporary directory, read
// by the engine's COPY. The file is removed when the object goes away, on
// every path out of an import.
#ifndef VEXMOR_DB_STAGING_FILE_H_
#define VEXMOR_DB_STAGING_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "file/output_file.h"

namespace vexmor {

// COPY reads backslash escapes, cuts a field at every ';', ends a row at
// CR or LF and reads a field of exactly \N as NULL; writing '\' as "\\",
// ';' as "\;", CR as "\r" and LF as "\n" makes every value load back byte
// for byte (decoded values may hold line ends). `sink` takes
// Write(std::string_view) and Put(char), as OutputFile does.
template <typename Sink>
void WriteStagingText(std::string_view value, Sink* sink) {
  size_t start = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\\' && c != ';' && c != '\r' && c != '\n') continue;
    sink->Write(value.substr(start, i - start));
    sink->Put('\\');
    sink->Put(c == '\r' ? 'r' : c == '\n' ? 'n' : c);
    start = i + 1;
  }
  sink->Write(value.substr(start));
}

class StagingFile {
 public:
  StagingFile() = default;
  ~StagingFile();
  StagingFile(const StagingFile&) = delete;
  StagingFile& operator=(const StagingFile&) = delete;

  // Creates the empty file in `directory` under a unique name made from
  // `prefix`; false (reported by the file layer) when no name could be made.
  bool Create(const std::string& directory, const std::string& prefix);

  // Row fields, written in column order; every row ends with EndRow.
  void Integer(int64_t value) {
    Separate();
    out_.WriteDecimal(value);
  }
  // A field that needs no escaping (an integer or a measure already in
  // decimal, or \N for NULL), copied as it stands.
  void Verbatim(std::string_view field) {
    Separate();
    out_.Write(field);
  }
  void Text(std::string_view value) {
    Separate();
    WriteStagingText(value, &out_);
  }
  void EndRow() {
    out_.WriteLineEnd();
    fields_ = 0;
  }

  // Hands every row to the system and closes the file, so that COPY reads
  // them all and a failure to store them shows before the load; the file
  // stays until the object goes away.
  bool Close() { return out_.Close(); }

  // "COPY <table> FROM <path> USING DELIMITERS ';';" with the path between
  // `quote` characters, each `quote` inside it doubled.
  std::string CopyStatement(const char* table, char quote) const;

 private:
  void Separate() {
    if (fields_++ > 0) out_.Put(';');
  }

  OutputFile out_;
  std::string path_;
  int fields_ = 0;
};

}  // namespace vexmor

#endif  // VEXMOR_DB_STAGING_FILE_H_
