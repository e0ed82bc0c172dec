/*
 * Each byte is escaped on its own, the escape sign included, so "a/b" becomes "a%2Fb.csv" while a
 * table really named "a%2Fb" becomes "a%252Fb.csv".
 */
#include "convert/csv_file_name.h"

namespace vexmor {

std::string CsvFileName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c < 0x20 || c == 0x7F || c == '%' || (i == 0 && c == '.')) {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 0xF];
    } else {
      file += static_cast<char>(c);
    }
  }
  return file + ".csv";
}

}  // namespace vexmor
