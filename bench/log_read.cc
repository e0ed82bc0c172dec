// The connection log's reader alone: each file named is read into flows
// that a sink drops, and the time that took is printed. What p adds on top
// of it is the capture database's writing.
//
//   log_read <conn.log>...
#include <chrono>
#include <cstdio>

#include "traffic/log_flows.h"

namespace {

class DroppingSink : public vexmor::FlowSink {
 public:
  vexmor::FieldId Field(std::string_view, std::string_view) override { return fields_++; }
  vexmor::Status Add(const vexmor::FlowRecord& flow) override {
    items_ += static_cast<int64_t>(flow.items.size());
    return vexmor::Status();
  }
  int64_t items() const { return items_; }

 private:
  vexmor::FieldId fields_ = 0;
  int64_t items_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    FILE* stream = std::fopen(argv[i], "r");
    if (stream == nullptr) {
      std::perror(argv[i]);
      return 1;
    }
    DroppingSink sink;
    vexmor::LogCounts counts;
    const auto start = std::chrono::steady_clock::now();
    const vexmor::Status status = vexmor::ReadLogFlows(stream, argv[i], &sink, &counts);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!status.ok()) {
      std::fprintf(stderr, "%s\n", status.message().c_str());
      return 1;
    }
    std::printf("%s: %lld connections, %lld items, %.3f s, %.2f million lines a second\n", argv[i],
                static_cast<long long>(counts.lines.connections),
                static_cast<long long>(sink.items()), seconds, counts.lines.lines / seconds / 1e6);
  }
  return 0;
}
