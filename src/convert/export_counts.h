// What an export wrote, for its closing report.
#ifndef VEXMOR_CONVERT_EXPORT_COUNTS_H_
#define VEXMOR_CONVERT_EXPORT_COUNTS_H_

#include <cstdint>

namespace vexmor {

struct ExportCounts {
  int64_t tables = 0;
  int64_t rows = 0;    // of the tables; in CSV, of the views too
  int64_t others = 0;  // indexes, views and triggers carried over (CSV: views)
};

}  // namespace vexmor

#endif  // VEXMOR_CONVERT_EXPORT_COUNTS_H_
