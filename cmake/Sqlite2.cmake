# Builds the SQLite 2.8.17 library and its command-line shell from the release
# tarball. No distribution packages SQLite 2 any more, and both databases the
# tool works on are SQLite 2 files, so the project compiles it itself.
#
# Tarball sources, in order: VEXMOR_SQLITE2_TARBALL (cache or environment
# variable), the download cache, then a checked download into that cache.

set(VEXMOR_SQLITE2_URL "https://www.sqlite.org/sqlite-2.8.17.tar.gz")
set(VEXMOR_SQLITE2_SHA256
    "3f35ebfb67867fb5b583a03e480f900206af637efe7179b32294a6a0cf806f37")

set(VEXMOR_SQLITE2_TARBALL "$ENV{VEXMOR_SQLITE2_TARBALL}" CACHE FILEPATH
    "Local SQLite 2.8.17 release tarball (optional)")

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_vexmor_cache_dir "$ENV{XDG_CACHE_HOME}/vexmor")
else()
  set(_vexmor_cache_dir "$ENV{HOME}/.cache/vexmor")
endif()
set(_vexmor_cached_tarball "${_vexmor_cache_dir}/sqlite-2.8.17.tar.gz")

if(VEXMOR_SQLITE2_TARBALL)
  if(NOT EXISTS "${VEXMOR_SQLITE2_TARBALL}")
    message(FATAL_ERROR
      "VEXMOR_SQLITE2_TARBALL names ${VEXMOR_SQLITE2_TARBALL}, which does not exist.")
  endif()
  set(_sqlite2_tarball "${VEXMOR_SQLITE2_TARBALL}")
elseif(EXISTS "${_vexmor_cached_tarball}")
  set(_sqlite2_tarball "${_vexmor_cached_tarball}")
else()
  message(STATUS "Downloading ${VEXMOR_SQLITE2_URL}")
  file(MAKE_DIRECTORY "${_vexmor_cache_dir}")
  set(_partial "${_vexmor_cached_tarball}.part")
  file(DOWNLOAD "${VEXMOR_SQLITE2_URL}" "${_partial}"
       EXPECTED_HASH SHA256=${VEXMOR_SQLITE2_SHA256}
       STATUS _status TLS_VERIFY ON)
  list(GET _status 0 _code)
  if(NOT _code EQUAL 0)
    file(REMOVE "${_partial}")
    list(GET _status 1 _reason)
    message(FATAL_ERROR
      "Could not download SQLite 2.8.17 (${_reason}).\n"
      "Put the release tarball (sha256 ${VEXMOR_SQLITE2_SHA256}) at\n"
      "  ${_vexmor_cached_tarball}\n"
      "or point VEXMOR_SQLITE2_TARBALL at a copy of it, then configure again.")
  endif()
  file(RENAME "${_partial}" "${_vexmor_cached_tarball}")
  set(_sqlite2_tarball "${_vexmor_cached_tarball}")
endif()
message(STATUS "SQLite 2 source: ${_sqlite2_tarball}")

# Unpack once per tarball; the stamp records which one was unpacked.
set(_sqlite2_root "${CMAKE_BINARY_DIR}/_sqlite2")
set(SQLITE2_SOURCE_DIR "${_sqlite2_root}/sqlite-2.8.17")
set(_stamp "${_sqlite2_root}/unpacked-from")
set(_stamp_text "")
if(EXISTS "${_stamp}")
  file(READ "${_stamp}" _stamp_text)
endif()
if(NOT _stamp_text STREQUAL _sqlite2_tarball OR NOT EXISTS "${SQLITE2_SOURCE_DIR}/src/main.c")
  file(REMOVE_RECURSE "${_sqlite2_root}")
  file(ARCHIVE_EXTRACT INPUT "${_sqlite2_tarball}" DESTINATION "${_sqlite2_root}")
  if(NOT EXISTS "${SQLITE2_SOURCE_DIR}/src/main.c")
    message(FATAL_ERROR "${_sqlite2_tarball} does not hold sqlite-2.8.17/src/main.c")
  endif()
  file(WRITE "${_stamp}" "${_sqlite2_tarball}")
endif()

set(_src "${SQLITE2_SOURCE_DIR}/src")
set(_gen "${_sqlite2_root}/generated")
file(MAKE_DIRECTORY "${_gen}")

# sqlite.h from its template, as the release makefile does (ISO8859 keeps
# text as plain bytes).
file(READ "${SQLITE2_SOURCE_DIR}/VERSION" _version)
string(STRIP "${_version}" _version)
file(READ "${_src}/sqlite.h.in" _header)
string(REPLACE "--VERS--" "${_version}" _header "${_header}")
string(REPLACE "--ENCODING--" "ISO8859" _header "${_header}")
file(CONFIGURE OUTPUT "${_gen}/sqlite.h" CONTENT "${_header}" @ONLY)

# config.h: the pointer size of the target.
file(CONFIGURE OUTPUT "${_gen}/config.h"
     CONTENT "#define SQLITE_PTR_SZ ${CMAKE_SIZEOF_VOID_P}\n\n")

# opcodes.h and opcodes.c: one entry per "case OP_xxx:" line of vdbe.c, in
# order, numbered from 1.
file(STRINGS "${_src}/vdbe.c" _case_lines REGEX "^case OP_")
set(_opcodes_h "/* Automatically generated file.  Do not edit */\n")
set(_opcodes_c "/* Automatically generated file.  Do not edit */\nchar *sqliteOpcodeNames[] = { \"???\", \n")
set(_n 0)
foreach(_line IN LISTS _case_lines)
  string(REGEX MATCH "^case (OP_[A-Za-z0-9_]+)" _m "${_line}")
  set(_op "${CMAKE_MATCH_1}")
  string(SUBSTRING "${_op}" 3 -1 _name)
  math(EXPR _n "${_n} + 1")
  string(LENGTH "${_op}" _len)
  math(EXPR _pad "30 - ${_len}")
  set(_spaces "")
  if(_pad GREATER 0)
    string(REPEAT " " ${_pad} _spaces)
  endif()
  if(_n LESS 10)
    set(_num "  ${_n}")
  elseif(_n LESS 100)
    set(_num " ${_n}")
  else()
    set(_num "${_n}")
  endif()
  string(APPEND _opcodes_h "#define ${_op}${_spaces} ${_num}\n")
  string(APPEND _opcodes_c "  \"${_name}\", \n")
endforeach()
string(APPEND _opcodes_c "};\n")
file(CONFIGURE OUTPUT "${_gen}/opcodes.h" CONTENT "${_opcodes_h}" @ONLY)
file(CONFIGURE OUTPUT "${_gen}/opcodes.c" CONTENT "${_opcodes_c}" @ONLY)

# The parser: lemon, a host tool, turns parse.y into parse.c and parse.h.
# lemon.c predates C99 and declares functions implicitly.
add_executable(sqlite2_lemon "${SQLITE2_SOURCE_DIR}/tool/lemon.c")
set_target_properties(sqlite2_lemon PROPERTIES C_STANDARD 90 C_EXTENSIONS ON)
# A build tool, not part of the program: never instrumented.
target_compile_options(sqlite2_lemon PRIVATE -w -fno-sanitize=all)
target_link_options(sqlite2_lemon PRIVATE -fno-sanitize=all)

add_custom_command(
  OUTPUT "${_gen}/parse.c" "${_gen}/parse.h"
  COMMAND ${CMAKE_COMMAND} -E copy "${_src}/parse.y" "${_gen}/parse.y"
  COMMAND ${CMAKE_COMMAND} -E copy "${SQLITE2_SOURCE_DIR}/tool/lempar.c" "${_gen}/lempar.c"
  COMMAND sqlite2_lemon parse.y
  WORKING_DIRECTORY "${_gen}"
  DEPENDS sqlite2_lemon "${_src}/parse.y" "${SQLITE2_SOURCE_DIR}/tool/lempar.c"
  COMMENT "Generating the SQLite 2 parser")

set(_lib_sources
  attach auth btree btree_rb build copy date delete expr func hash insert
  main os pager pragma printf random select table tokenize trigger update
  util vacuum vdbe vdbeaux where)
list(TRANSFORM _lib_sources PREPEND "${_src}/")
list(TRANSFORM _lib_sources APPEND ".c")

add_library(sqlite2 STATIC ${_lib_sources} "${_gen}/opcodes.c" "${_gen}/parse.c")
set_target_properties(sqlite2 PROPERTIES C_STANDARD 90 C_EXTENSIONS ON
                      POSITION_INDEPENDENT_CODE ON OUTPUT_NAME sqlite2lib)
target_include_directories(sqlite2 PUBLIC "${_gen}" PRIVATE "${_src}")
# The release keeps its assertions on unless NDEBUG is set; optimised builds
# turn them off. The engine's own warnings are not this project's to fix.
target_compile_definitions(sqlite2 PRIVATE
  $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
target_compile_options(sqlite2 PRIVATE -w $<$<NOT:$<CONFIG:Debug>>:-O2>)
if(VEXMOR_SQLITE2_NO_SANITIZE)
  target_compile_options(sqlite2 PRIVATE -fno-sanitize=all)
endif()

add_executable(sqlite2_shell "${_src}/shell.c")
set_target_properties(sqlite2_shell PROPERTIES OUTPUT_NAME sqlite2
                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
                      C_STANDARD 90 C_EXTENSIONS ON)
target_compile_options(sqlite2_shell PRIVATE -w)
target_link_libraries(sqlite2_shell PRIVATE sqlite2)
