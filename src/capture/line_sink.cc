#include "capture/line_sink.h"

#include <cassert>
#include <cstring>

#include "capture/transaction_line.h"

namespace vexmor {

void LineSink::Items(std::string_view run) {
  const char* at = run.data();
  const char* const end = at + run.size();
  while (at < end) {
    const char* space = static_cast<const char*>(std::memchr(at, ' ', end - at));
    assert(space != nullptr && space > at);  // a run's every token ends in one space
    Item(std::string_view(at, space - at));
    at = space + 1;
  }
}

// A sink that takes runs whole never has its tokens handed over one by one.
void LineSink::Item(std::string_view) { assert(false); }

bool LineSink::InsertAtLineEnds(const std::vector<LineInsertion>&) {
  assert(can_insert());
  return false;
}

void SendLineHead(const char* duration, const char* bytes_count, const char* packets_count,
                  ItemRun* scratch, LineSink* sink) {
  scratch->clear();
  WriteLineHead(duration, bytes_count, packets_count, scratch);
  sink->Items(scratch->view());
}

}  // namespace vexmor
