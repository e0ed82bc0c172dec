// The build step that embeds the page (cmake/EmbedPage.cmake), run as the
// build runs it on small pages: the files the markup names are put inline
// byte for byte, and a page without exactly one data marker is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_util.h"

namespace vexmor {
namespace {

struct Embedded {
  int status;
  std::string page;  // kPageStart, "{DATA}", kPageEnd
  std::string log;   // white space as single spaces: CMake wraps its messages
};

std::string OneSpaced(const std::string& text) {
  std::string spaced;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n';
    if (!space || (!spaced.empty() && spaced.back() != ' ')) spaced += space ? ' ' : c;
  }
  return spaced;
}

// The bytes of the string literals after `name` in the generated source.
std::string LiteralBytes(const std::string& source, const std::string& name) {
  std::string bytes;
  const size_t end = source.find(';', source.find(name));
  for (size_t at = source.find("\\x", source.find(name)); at < end; at = source.find("\\x", at + 4))
    bytes += static_cast<char>(std::stoi(source.substr(at + 2, 2), nullptr, 16));
  return bytes;
}

Embedded Embed(const TempDir& dir) {
  const std::string command = "'" CMAKE_PROGRAM "' -DPAGE='" + dir.File("page.html") +
                              "' -DOUTPUT='" + dir.File("page_text.cc") +
                              "' -P '" EMBED_PAGE_SCRIPT "' >'" + dir.File("log") + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string source =
      FileExists(dir.File("page_text.cc")) ? ReadFile(dir.File("page_text.cc")) : "";
  return {status, LiteralBytes(source, "kStart[]") + "{DATA}" + LiteralBytes(source, "kEnd[]"),
          OneSpaced(ReadFile(dir.File("log")))};
}

TEST(EmbedPageTest, PutsTheNamedFilesInlineByteForByte) {
  TempDir dir;
  const std::string style = "p { content: \"\xC3\xA9 \\\\ ; [ ] ${x} @start_bytes@\"; }\n";
  const std::string script = "var s = '\xE2\x80\xA8 \xFF \x01\t@ONLY@';\n";
  WriteFile(dir.File("a_style.css"), style);
  WriteFile(dir.File("a_script.js"), script);
  WriteFile(dir.File("page.html"),
            "<head>\n<link rel=\"stylesheet\" href=\"a_style.css\">\n</head>\n"
            "<script type=\"application/json\">VEXMOR_PAGE_DATA</script>\n"
            "<script src=\"a_script.js\"></script>\n\xE2\x9C\x93\n");
  const Embedded embedded = Embed(dir);
  ASSERT_EQ(embedded.status, 0) << embedded.log;
  EXPECT_EQ(embedded.page, "<head>\n<style>\n" + style + "</style>\n</head>\n" +
                               "<script type=\"application/json\">{DATA}</script>\n" +
                               "<script>\n" + script + "</script>\n\xE2\x9C\x93\n");
}

// A style or script named in another form than the step puts inline would
// be fetched by the browser: the page would not open from disk alone.
TEST(EmbedPageTest, RefusesAFileItWouldNotPutInline) {
  for (const std::string tag :
       {"<script src=\"a.js\" defer></script>\n", "<link href=\"a.css\" rel=\"stylesheet\">\n",
        "<script src=\"a.js\"></script><p></p>\n"}) {
    SCOPED_TRACE(tag);
    TempDir dir;
    WriteFile(dir.File("a.js"), "var a;\n");
    WriteFile(dir.File("a.css"), "p {}\n");
    WriteFile(dir.File("page.html"), tag + "<script>VEXMOR_PAGE_DATA</script>\n");
    const Embedded embedded = Embed(dir);
    EXPECT_NE(embedded.status, 0);
    EXPECT_NE(embedded.log.find("names a file that is not put inline"), std::string::npos)
        << embedded.log;
    EXPECT_FALSE(FileExists(dir.File("page_text.cc")));
  }
}

TEST(EmbedPageTest, RefusesAPageWithoutExactlyOneMarker) {
  for (const std::string body :
       {"<p></p>\n", "<p>VEXMOR_PAGE_DATA</p>\n<p>VEXMOR_PAGE_DATA</p>\n"}) {
    SCOPED_TRACE(body);
    TempDir dir;
    WriteFile(dir.File("page.html"), body);
    const Embedded embedded = Embed(dir);
    EXPECT_NE(embedded.status, 0);
    EXPECT_NE(embedded.log.find("must hold the marker VEXMOR_PAGE_DATA once"), std::string::npos)
        << embedded.log;
    EXPECT_FALSE(FileExists(dir.File("page_text.cc")));
  }
}

}  // namespace
}  // namespace vexmor
