// The writer puts every comma and colon of the page's data: nested objects
// and arrays, empty ones, and values at the top.
#include "view/json_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cmath>
#include <functional>

#include "file/output_file.h"
#include "test_util.h"

namespace vexmor {
namespace {

// Runs a callback on a JsonWriter over a file in a temporary directory and returns the file's
// bytes, so the tests compare exact text, separators included.
std::string Written(const std::function<void(JsonWriter*)>& write) {
  TempDir dir;
  const std::string path = dir.File("out");
  {
    OutputFile out;
    out.Adopt(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    JsonWriter json(&out);
    write(&json);
    // Closed inside the scope, so the file is read back only after the writer and its output are
    // gone.
    EXPECT_TRUE(out.Close());
  }
  return ReadFile(path);
}

TEST(JsonWriterTest, PutsTheSeparatorsOfNestedValues) {
  EXPECT_EQ(Written([](JsonWriter* json) {
              json->BeginObject();
              json->Key("a");
              json->Integer(-3);
              json->Key("empty");
              json->BeginArray();
              json->EndArray();
              json->Key("list");
              json->BeginArray();
              json->Number(0.5, 5);
              // JSON has no NaN, so null takes its place in the array.
              json->Number(NAN, 5);
              // Even an empty object counts as an element: a comma must follow it, giving {},{
              // here.
              json->BeginObject();
              json->EndObject();
              json->BeginObject();
              json->Key("t");
              json->Text("<x>");
              json->Key("n");
              json->Cell(nullptr);
              json->EndObject();
              json->Bool(true);
              json->Null();
              json->EndArray();
              json->Key("z");
              json->Bool(false);
              json->EndObject();
            }),
            "{\"a\":-3,\"empty\":[],\"list\":[0.5,null,{},{\"t\":\"\\u003cx\\u003e\",\"n\":null},"
            "true,null],\"z\":false}");
  EXPECT_EQ(Written([](JsonWriter* json) { json->Text("top"); }), "\"top\"");
}

}  // namespace
}  // namespace vexmor
