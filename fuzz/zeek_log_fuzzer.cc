// Feeds arbitrary bytes, line by line, through the connection log's reader:
// headers, tab-separated values and their escapes, JSON objects, times and
// counts. Properties: nothing crashes or hangs, every line is counted, and
// every flow handed over is whole (an end not before its start, no empty
// value, every field one the reader asked for).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "traffic/zeek_log.h"

namespace vexmor {
namespace {

class CheckingSink : public FlowSink {
 public:
  FieldId Field(std::string_view, std::string_view) override { return fields_++; }
  Status Add(const FlowRecord& flow) override {
    const int64_t first = flow.first_s * 1000000 + flow.first_us;
    const int64_t last = flow.last_s * 1000000 + flow.last_us;
    if (last < first || flow.bytes < 0 || flow.packets < 0) std::abort();
    for (const FlowItem& item : flow.items)
      if (item.value.empty() || item.field >= fields_) std::abort();
    return Status();
  }

 private:
  FieldId fields_ = 0;
};

}  // namespace
}  // namespace vexmor

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexmor::CheckingSink sink;
  vexmor::ZeekLogReader reader(&sink);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int64_t lines = 0;
  for (size_t at = 0; at <= text.size(); ++lines) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (!reader.AddLine(text.substr(at, end - at)).ok()) std::abort();
    at = end + 1;
  }
  if (reader.counts().lines != lines) std::abort();
  return 0;
}
