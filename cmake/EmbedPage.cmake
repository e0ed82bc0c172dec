# Writes the page of command v into a C++ source, run at build time:
#
#   cmake -DPAGE=<page.html> -DOUTPUT=<page_text.cc> -P EmbedPage.cmake
#
# The page's markup names its style and scripts as files beside it
# (<link rel="stylesheet" href="x.css"> and <script src="x.js"></script>,
# each on a line of its own); each such line is replaced by the file's text
# inline, so that the page written opens from disk with no network. The one
# marker VEXMOR_PAGE_DATA is where command v writes the data: the text before
# it becomes kPageStart, the text after it kPageEnd, both as bytes.
cmake_minimum_required(VERSION 3.25)

get_filename_component(folder "${PAGE}" DIRECTORY)
file(READ "${PAGE}" page)

# Reads a file named by the markup; it must end with a line end, so that
# the closing tag starts a line.
function(read_named name out)
  file(READ "${folder}/${name}" text)
  if(NOT text MATCHES "\n$")
    message(FATAL_ERROR "${folder}/${name} must end with a line end")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REGEX MATCHALL "<link rel=\"stylesheet\" href=\"[a-z_]+\\.css\">\n" links "${page}")
foreach(link IN LISTS links)
  string(REGEX REPLACE ".*href=\"([a-z_]+\\.css)\".*" "\\1" name "${link}")
  read_named("${name}" style)
  string(REPLACE "${link}" "<style>\n${style}</style>\n" page "${page}")
endforeach()
string(REGEX MATCHALL "<script src=\"[a-z_]+\\.js\"></script>\n" scripts "${page}")
foreach(tag IN LISTS scripts)
  string(REGEX REPLACE ".*src=\"([a-z_]+\\.js)\".*" "\\1" name "${tag}")
  read_named("${name}" script)
  string(REPLACE "${tag}" "<script>\n${script}</script>\n" page "${page}")
endforeach()

set(marker "VEXMOR_PAGE_DATA")
string(FIND "${page}" "${marker}" first)
string(FIND "${page}" "${marker}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
  message(FATAL_ERROR "${PAGE} must hold the marker ${marker} once")
endif()
string(SUBSTRING "${page}" 0 ${first} start)
string(LENGTH "${marker}" marker_length)
math(EXPR after "${first} + ${marker_length}")
string(SUBSTRING "${page}" ${after} -1 end)

# The bytes of `text` as a string literal of hexadecimal escapes, 16 bytes
# to a line: every byte is escaped, so none runs into the next.
function(bytes_of text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" hex "${hex}")
  string(REPLACE "\n" "\"\n    \"" hex "${hex}")
  set(${out} "\"${hex}\"" PARENT_SCOPE)
endfunction()

bytes_of("${start}" start_bytes)
bytes_of("${end}" end_bytes)
file(CONFIGURE OUTPUT "${OUTPUT}.new" @ONLY CONTENT [[
// Written by cmake/EmbedPage.cmake from src/view/page.html and the files it
// names. Edit those, not this.
#include "view/page_text.h"

namespace vexmor {

namespace {

constexpr char kStart[] =
    @start_bytes@;

constexpr char kEnd[] =
    @end_bytes@;

}  // namespace

const std::string_view kPageStart(kStart, sizeof kStart - 1);
const std::string_view kPageEnd(kEnd, sizeof kEnd - 1);

}  // namespace vexmor
]])
# Only a changed text touches the source, so that nothing rebuilds for
# nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
