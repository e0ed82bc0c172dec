// The name of the CSV file that holds a table or view: the name itself
// with ".csv" after it, but for the bytes that could not stay in a file
// name inside the folder.
#ifndef VEXMOR_CONVERT_CSV_FILE_NAME_H_
#define VEXMOR_CONVERT_CSV_FILE_NAME_H_

#include <string>
#include <string_view>

namespace vexmor {

// `name` + ".csv", where a '/', a control byte (0x00-0x1F, 0x7F), a '%'
// and a leading '.' are written as %XX (two upper-case hex digits), so that
// every file stays inside the folder, none is hidden, and two names never
// share a file.
std::string CsvFileName(std::string_view name);

}  // namespace vexmor

#endif  // VEXMOR_CONVERT_CSV_FILE_NAME_H_
