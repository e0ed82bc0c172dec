/*
 * Creates a temporary file for rows, builds the COPY statement that loads it, and closes and
 * removes it on destruction.
 */
#include "db/staging_file.h"

#include <cstdio>

#include "file/temp_file.h"

namespace vexmor {

StagingFile::~StagingFile() {
  out_.Close();
  // An empty path_ means there is no file to remove, as when Create was never called.
  if (!path_.empty()) std::remove(path_.c_str());
}

bool StagingFile::Create(const std::string& directory, const std::string& prefix) {
  const int fd = CreateTempFile(directory, prefix, &path_);
  if (fd < 0) return false;
  out_.Adopt(fd, path_);
  return true;
}

std::string StagingFile::CopyStatement(const char* table, char quote) const {
  std::string sql = "COPY ";
  sql += table;
  sql += " FROM ";
  sql += quote;
  for (char c : path_) {
    // With quote ' the path /tmp/a'b becomes '/tmp/a''b'.
    if (c == quote) sql += quote;
    sql += c;
  }
  sql += quote;
  sql += " USING DELIMITERS ';';";
  return sql;
}

}  // namespace vexmor
