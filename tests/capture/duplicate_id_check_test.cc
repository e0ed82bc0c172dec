// The duplicate-ID check against a model (a set of the IDs seen), over
// sequences of transaction IDs as the capture stores them.
#include "capture/duplicate_id_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/database.h"
#include "test_util.h"

namespace vexmor {

namespace {

using Ids = std::vector<std::optional<std::string>>;  // nullopt for NULL

// The model: the first ID that a row holds again, or nullopt when every
// non-NULL ID is held once. IDs compare as text.
std::optional<std::string> FirstRepeat(const Ids& ids) {
  std::set<std::string> seen;
  for (const auto& id : ids)
    if (id && !seen.insert(*id).second) return id;
  return std::nullopt;
}

Ids Numbers(int first, int last) {
  Ids ids;
  for (int id = first; id <= last; ++id) ids.push_back(std::to_string(id));
  return ids;
}

Ids Join(Ids ids, const Ids& more) {
  ids.insert(ids.end(), more.begin(), more.end());
  return ids;
}

TEST(DuplicateIdCheckTest, FindsWhatTheModelFinds) {
  const struct {
    const char* name;
    Ids ids;
  } cases[] = {
      {"unique", Numbers(1, 20000)},
      {"repeated next to each other", {"1", "2", "2", "3"}},
      {"repeated far apart", Join(Numbers(1, 10000), {"5"})},
      {"the later of two repeats found first", Join(Numbers(1, 3000), {"9", "3"})},
      {"NULL twice", {"1", std::nullopt, "2", std::nullopt}},
      {"7 and 07", {"7", "07", "70"}},
      {"7, 07 and 7", {"7", "07", "7"}},
      {"empty text twice", {"", "1", ""}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string capture = dir.File("capture.db");
    // Without a key, so that it can hold an ID twice.
    std::string sql = "CREATE TABLE transactions(ID); BEGIN;";
    for (const auto& id : c.ids)
      sql += "INSERT INTO transactions VALUES(" + (id ? "'" + *id + "'" : "NULL") + ");";
    Sql(capture, sql + "COMMIT;");
    Database database(capture);
    ASSERT_TRUE(database.IsOpen()) << c.name;
    const std::optional<std::string> repeat = FirstRepeat(c.ids);

    StderrCapture err;
    DuplicateIdCheck check(&database, "capture.db");
    bool unique = true;
    for (const auto& id : c.ids) unique = unique && check.Add(id ? id->c_str() : nullptr);
    unique = unique && check.CheckUnique();
    const std::string said = err.Finish();

    EXPECT_EQ(unique, !repeat) << c.name;
    if (repeat)
      EXPECT_TRUE(HasErrorLine(said, "transaction ID '" + *repeat +
                                         "' is held by more than one transaction row of "
                                         "'capture.db'"))
          << c.name << ": " << said;
    else
      EXPECT_EQ(said, "") << c.name;
  }
}

}  // namespace

}  // namespace vexmor
