// The parts of command p on their own, for the benchmark (bench/packets.sh):
//
//   packet_floor flows <capture>           reads, decodes and builds the flows,
//                                          handing them to a sink that keeps
//                                          nothing: p without its database
//   packet_floor load <capture> <new.db>   the whole of p, the time of the
//                                          load (COPY of the staged rows into
//                                          empty tables, commit) apart
//
// Prints packets, flows and the CPU seconds (user + system) of each part.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "traffic/capture_writer.h"
#include "traffic/flow_table.h"
#include "traffic/packet_flows.h"
#include "traffic/traffic_input.h"

namespace vexmor {
namespace {

double CpuSeconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class NullSink : public FlowSink {
 public:
  FieldId Field(std::string_view, std::string_view) override { return ++fields_; }
  Status Add(const FlowRecord& flow) override {
    items_ += static_cast<int64_t>(flow.items.size());
    return Status();
  }
  int64_t items_ = 0;

 private:
  FieldId fields_ = 0;
};

int Fail(const Status& status) {
  std::fprintf(stderr, "packet_floor: %s\n", status.message().c_str());
  return 1;
}

// Reads `path` into `sink`; the counts go to *counts.
Status Read(const char* path, FlowSink* sink, PacketCounts* counts, int64_t* flows) {
  TrafficInput input;
  VEXMOR_RETURN_IF_ERROR(input.Open(path));
  std::unique_ptr<PacketReader> reader;
  VEXMOR_RETURN_IF_ERROR(
      OpenPacketReader(input.format(), input.TakeStream(), input.name(), &reader));
  FlowTable table(FlowTimeouts{}, sink);
  PacketFilter filter("");
  VEXMOR_RETURN_IF_ERROR(ReadPackets(reader.get(), &filter, &table, counts));
  VEXMOR_RETURN_IF_ERROR(table.Flush());
  *flows = table.flows();
  return Status();
}

}  // namespace
}  // namespace vexmor

int main(int argc, char** argv) {
  using namespace vexmor;
  const bool load = argc == 4 && std::strcmp(argv[1], "load") == 0;
  if (!load && !(argc == 3 && std::strcmp(argv[1], "flows") == 0)) {
    std::fprintf(stderr, "usage: packet_floor flows <capture> | load <capture> <new.db>\n");
    return 2;
  }
  PacketCounts counts;
  int64_t flows = 0;
  const double start = CpuSeconds();
  if (!load) {
    NullSink sink;
    const Status status = Read(argv[2], &sink, &counts, &flows);
    if (!status.ok()) return Fail(status);
    std::printf("packets %lld flows %lld items %lld cpu_flows %.3f\n",
                static_cast<long long>(counts.read), static_cast<long long>(flows),
                static_cast<long long>(sink.items_), CpuSeconds() - start);
    return 0;
  }
  CaptureWriter writer(argv[3]);
  Status status = writer.Open();
  if (status.ok()) status = Read(argv[2], &writer, &counts, &flows);
  const double read = CpuSeconds();
  if (status.ok()) status = writer.Commit();
  if (!status.ok()) return Fail(status);
  std::printf("packets %lld flows %lld cpu_read_and_stage %.3f cpu_load %.3f\n",
              static_cast<long long>(counts.read), static_cast<long long>(flows), read - start,
              CpuSeconds() - read);
  return 0;
}
