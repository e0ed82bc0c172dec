#include "traffic/build_capture.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "base/log.h"
#include "base/status_line.h"
#include "traffic/capture_writer.h"
#include "traffic/flow_table.h"
#include "traffic/log_flows.h"
#include "traffic/packet_flows.h"
#include "traffic/traffic_input.h"

namespace vexmor {

namespace {

struct Options {
  FlowTimeouts timeouts;
  std::string filter;
};

// A number of seconds: decimal digits alone.
bool ParseSeconds(const char* text, int64_t* seconds) {
  if (text == nullptr || *text == '\0' || std::strlen(text) > 12) return false;
  for (const char* c = text; *c != '\0'; ++c)
    if (*c < '0' || *c > '9') return false;
  *seconds = std::strtoll(text, nullptr, 10);
  return true;
}

// "-t300" or "-t 300"; "-f <expression>" or "-f<expression>".
Status ParseOptions(const CommandArgs& args, Options* options) {
  const std::vector<const char*>& words = args.options;
  for (size_t i = 0; i < words.size(); ++i) {
    const char* option = words[i];
    if (option[0] != '-' || std::strchr("tuaf", option[1]) == nullptr || option[1] == '\0')
      return Status::Usage("unknown option '%s' for command p", option);
    const char* value = option[2] != '\0' ? option + 2 : ++i < words.size() ? words[i] : nullptr;
    if (value == nullptr) return Status::Usage("option '%s' needs a value", option);
    if (option[1] == 'f') {
      options->filter = value;
      continue;
    }
    int64_t* target = option[1] == 't'   ? &options->timeouts.tcp_s
                      : option[1] == 'u' ? &options->timeouts.other_s
                                         : &options->timeouts.active_s;
    if (!ParseSeconds(value, target))
      return Status::Usage("option -%c takes a number of seconds, not '%s'", option[1], value);
  }
  return Status();
}

// "Packets read: ..., decoded: ..., <undecodable by reason>".
std::string CountsLine(const PacketCounts& counts) {
  std::string line = "Packets read: " + std::to_string(counts.read);
  if (counts.filtered_out > 0)
    line += ", left out by the filter: " + std::to_string(counts.filtered_out);
  return line + ", decoded: " + std::to_string(counts.decoded) + ", " + counts.UndecodableText() +
         "\n";
}

// The flows of a packet capture, into `writer`; *closing gets the line of
// its counts.
Status ReadPacketCapture(TrafficInput* input, const Options& options, CaptureWriter* writer,
                         std::string* closing) {
  std::unique_ptr<PacketReader> reader;
  VEXMOR_RETURN_IF_ERROR(
      OpenPacketReader(input->format(), input->TakeStream(), input->name(), &reader));
  PrintStatus("Reading packets...\n");
  FlowTable flows(options.timeouts, writer);
  PacketFilter filter(options.filter);
  PacketCounts counts;
  VEXMOR_RETURN_IF_ERROR(ReadPackets(reader.get(), &filter, &flows, &counts));
  if (!reader->warning().empty())
    LogWarning("%s; the %lld packets before it are kept", reader->warning().c_str(),
               static_cast<long long>(counts.read));
  VEXMOR_RETURN_IF_ERROR(flows.Flush());
  if (flows.dropped_values() > 0)
    LogWarning("%lld values left out, past %d distinct values of one field in a flow",
               static_cast<long long>(flows.dropped_values()), FlowTable::kMaxValuesPerField);
  *closing = CountsLine(counts);
  return Status();
}

// The connections of a Zeek log, into `writer` (no filter, no timeouts: the
// log's connections are its flows); *closing gets the line of its counts.
Status ReadConnectionLog(TrafficInput* input, CaptureWriter* writer, std::string* closing) {
  PrintStatus("Reading connections...\n");
  LogCounts counts;
  VEXMOR_RETURN_IF_ERROR(ReadLogFlows(input->TakeStream(), input->name(), writer, &counts));
  // Only bad lines: another text that starts as a log does, not a log.
  if (counts.lines.connections == 0 && counts.Bad() > 0)
    return Status::Failure("%s holds no connection of a Zeek log: %s", input->name().c_str(),
                           counts.BadText().c_str());
  *closing = "Lines read: " + std::to_string(counts.lines.lines) +
             ", connections: " + std::to_string(counts.lines.connections) + ", " +
             counts.BadText() + "\n";
  return Status();
}

Status Build(CommandRun* run, const Options& options) {
  TrafficInput input;
  VEXMOR_RETURN_IF_ERROR(input.Open(run->args().InFile()));
  // Each kind of traffic has its reader, chosen by the input's first bytes.
  const TrafficFormat format = input.format();
  if (format == TrafficFormat::kOther)
    return Status::Failure(
        "%s is neither a packet capture (pcap or pcapng) nor a Zeek connection log",
        input.name().c_str());
  const bool log = format == TrafficFormat::kConnectionLog;
  if (log && !options.filter.empty())
    return Status::Usage("%s is a connection log: -f selects packets only", input.name().c_str());
  CaptureWriter& writer = *run->Adopt(std::make_unique<CaptureWriter>(run->args().OutFile()));
  VEXMOR_RETURN_IF_ERROR(writer.Open());
  std::string closing;
  VEXMOR_RETURN_IF_ERROR(log ? ReadConnectionLog(&input, &writer, &closing)
                             : ReadPacketCapture(&input, options, &writer, &closing));
  VEXMOR_RETURN_IF_ERROR(run->Commit());
  if (writer.dropped_values() > 0)
    LogWarning("%lld values left out, holding a NUL byte (the engine would cut them there)",
               static_cast<long long>(writer.dropped_values()));
  PrintStatus(closing.c_str());
  const std::string flows =
      "Flows: " + std::to_string(writer.flows()) +
      (writer.extends_existing() ? ", added to the capture\n" : ", in a new capture\n");
  PrintStatus(flows.c_str());
  return Status();
}

}  // namespace

Status BuildCapture(CommandRun* run) {
  Options options;
  VEXMOR_RETURN_IF_ERROR(ParseOptions(run->args(), &options));
  // Running out of memory (the flows alive at once under ulimit -v) fails
  // like any other failure: the unwinding removes the staging files and
  // the new file, and rolls an append back.
  try {
    return Build(run, options);
  } catch (const std::bad_alloc&) {
    return Status::Failure("p ran out of memory; '%s' left as it was", run->args().OutFile());
  }
}

}  // namespace vexmor
