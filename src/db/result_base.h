// What the two result classes share: the Database they read from and the
// map from column name to column index of their current statement.
#ifndef VEXMOR_DB_RESULT_BASE_H_
#define VEXMOR_DB_RESULT_BASE_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vexmor {

class Database;

// Orders names by their bytes with A-Z taken as a-z, so that lookups match
// column names without regard to ASCII letter case.
struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

class ResultBase {
 public:
  explicit ResultBase(Database* database);

  // Replaces the map with names[0..count); a null name counts as "". When
  // two names are equal ignoring case, the later column's index is kept.
  void BuildColumnMap(const char** names, int count);

  // The index stored for `name`, or -1.
  int ColumnIndex(std::string_view name) const;

  // The names of the statement's columns in order, as the last
  // BuildColumnMap got them; kept after the statement ends.
  const std::vector<std::string>& ColumnNames() const { return names_; }

 protected:
  Database* database_;  // not owned; outlives the result object
  std::map<std::string, int, CaseInsensitiveLess> columns_;
  std::vector<std::string> names_;
};

}  // namespace vexmor

#endif  // VEXMOR_DB_RESULT_BASE_H_
