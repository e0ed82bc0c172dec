// The catalogue names of the element rows' Type_IDs, as the element
// statement's join finds them, for a capture whose catalogue is keyed by
// its rowid (Field_Type's ID declared INTEGER PRIMARY KEY) and whose
// Elements is a table. The join then reads each stored Type_ID text as
// the engine reads a text as a rowid (a decimal integer of the 32-bit
// range, or a number equal to one: "07", "7.0", "1e0"; anything else, and
// NULL, finds nothing) and gives a row the names of at most one catalogue
// row. Here the catalogue is read once, and each text is read as a rowid
// by the engine's own reading of numbers, so that every row gets exactly
// the join's names without a look-up in the engine.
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
  // `type_id` (null for SQL NULL), valid while the catalogue read stays.
  // Allocates nothing. REQUIRES: Load found the catalogue keyed.
  Names Find(const char* type_id) const;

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

  Database* database_;
  bool keyed_ = false;
  std::vector<Entry> entries_;   // the catalogue's rows, unchanged once read
  std::vector<int32_t> direct_;  // rowid -> index in entries_, or -1
  std::unordered_map<int32_t, int32_t> others_;
};

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_TYPE_NAMES_H_
