// The catalogue names of the element rows' Type_IDs, as the element
// statement's join finds them, for a capture whose catalogue is keyed by
// its rowid (Field_Type's ID declared INTEGER PRIMARY KEY). The join then
// reads each Type_ID as the engine reads a text as a rowid (an integer, or
// a number equal to one; anything else and NULL find nothing) and gives a
// row the names of at most one catalogue row. Here the catalogue is read
// once: a Type_ID written as the engine writes a rowid finds its row at
// once, and any other text is looked up by the engine itself, once, and
// kept, so that every row gets exactly the join's names.
#ifndef VEXMOR_CAPTURE_TYPE_NAMES_H_
#define VEXMOR_CAPTURE_TYPE_NAMES_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexmor {

class Database;

class TypeNames {
 public:
  // A catalogue row's Protocol and Field, each null for SQL NULL; both null
  // when no row matches.
  struct Names {
    const char* protocol = nullptr;
    const char* field = nullptr;
  };

  // `database` must outlive the object.
  explicit TypeNames(Database* database) : database_(database) {}

  // Reads the catalogue of the capture, forgetting what was read before.
  // *keyed says whether its ID is the rowid; when it is not, nothing is
  // read and Find must not be called. False after reporting a failure
  // (`capture` names the file).
  bool Load(const char* capture, bool* keyed);

  // The names that the join gives an element row whose Type_ID is
  // `type_id` (null for SQL NULL), valid while the object lives. False when
  // the engine's look-up failed (LastError). Allocates nothing for a text
  // met before. REQUIRES: Load found the catalogue keyed.
  bool Find(const char* type_id, Names* names);

  const std::string& LastError() const { return last_error_; }

 private:
  struct Entry {
    bool has_protocol = false;
    bool has_field = false;
    std::string protocol;
    std::string field;
    Names names() const {
      return {has_protocol ? protocol.c_str() : nullptr, has_field ? field.c_str() : nullptr};
    }
  };
  // Rowids below this are found by index, the rest by hash.
  static constexpr int32_t kDirect = 4096;

  const Entry* EntryOf(int32_t rowid) const;
  bool LookUp(const char* type_id, Names* names);

  Database* database_;
  bool keyed_ = false;
  std::vector<Entry> entries_;   // the catalogue's rows, unchanged once read
  std::vector<int32_t> direct_;  // rowid -> index in entries_, or -1
  std::unordered_map<int32_t, int32_t> others_;
  std::unordered_map<std::string, Entry> looked_up_;  // by Type_ID text
  std::string text_;                                  // the key of a look-up
  std::string last_error_;
};

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_TYPE_NAMES_H_
