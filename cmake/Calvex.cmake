# Helpers shared by every folder of the build.

set(CALVEX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

set(CALVEX_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# The headers every library precompiles unless it names its own.
set(CALVEX_DEFAULT_PCH <cstdint> <cstddef> <cstring> <string> <vector> <memory> <algorithm> <utility>)

# One precompiled header serves every target compiled with the same options:
# a header compiled once per target cost some 50 MB (libraries) or 90 MB (test
# programs) of build folder each. GCC refuses a header compiled with other
# position-independence settings, so libraries, modules (hidden visibility)
# and test programs each have an owner target of their own. clang refuses a
# header compiled with another default visibility, so the static libraries
# with hidden visibility (the toolset every module links) have theirs too.
function(_calvex_pch_owner kind out)
  set(owner CalvexPch${kind})
  if(NOT TARGET ${owner})
    set(source ${CMAKE_BINARY_DIR}/CalvexPch/${kind}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Owner of the shared precompiled header.\n")
    add_library(${owner} OBJECT ${source})
    target_compile_options(${owner} PRIVATE ${CALVEX_WARNINGS})
    if(kind STREQUAL "Module")
      set_target_properties(${owner} PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${owner} PRIVATE -fno-gnu-unique)
      endif()
      target_precompile_headers(${owner} PRIVATE ${CALVEX_DEFAULT_PCH})
    elseif(kind STREQUAL "HiddenLibrary")
      set_target_properties(${owner} PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
      target_precompile_headers(${owner} PRIVATE ${CALVEX_DEFAULT_PCH})
    elseif(kind STREQUAL "Tests")
      target_compile_options(${owner} PRIVATE ${CALVEX_TEST_OPTIONS})
      target_link_libraries(${owner} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
      target_precompile_headers(${owner} PRIVATE <gtest/gtest.h> ${CALVEX_DEFAULT_PCH})
    else()
      target_precompile_headers(${owner} PRIVATE ${CALVEX_DEFAULT_PCH})
    endif()
  endif()
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

# Test programs spend their build time in the compiler, not their run time in
# their own code: a lighter optimisation and line tables only cut the build of
# the tests by about a third; the code under test keeps the full options. They
# are position-independent code as the Qt libraries ask, so that every test
# program can share one precompiled header.
set(CALVEX_TEST_OPTIONS $<$<CONFIG:RelWithDebInfo>:-O1 -g1> -fPIC)

function(_calvex_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# calvex_library(<target> <STATIC|SHARED|MODULE|INTERFACE> DIRS ... [INCLUDES ...]
#                [LINK ...] [PRIVATE_LINK ...] [PCH ...] [SOURCES ...] [QUALIFIED])
# QUALIFIED: the sources include every header by its folder from an include
# root, so the DIRS folders are not made include directories.
function(calvex_library target kind)
  cmake_parse_arguments(A "QUALIFIED" "" "DIRS;INCLUDES;LINK;PRIVATE_LINK;PCH;SOURCES;EXPORTS" ${ARGN})
  _calvex_glob(srcs ${A_DIRS})
  list(APPEND srcs ${A_SOURCES})
  if(kind STREQUAL "INTERFACE")
    add_library(${target} INTERFACE)
    foreach(inc IN LISTS A_INCLUDES)
      target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/${inc})
    endforeach()
    target_link_libraries(${target} INTERFACE ${A_LINK})
    return()
  endif()
  add_library(${target} ${kind} ${srcs})
  if(kind STREQUAL "SHARED" OR kind STREQUAL "MODULE")
    # Modules keep their own names: OxbelObj.so, LA.so, Res.Calvex0.so.
    set_target_properties(${target} PROPERTIES PREFIX "")
  endif()
  if(kind STREQUAL "MODULE")
    # Unique-symbol binding would keep a loaded module in memory for good;
    # modules must unload when their last user frees them. (GCC's binding:
    # clang, the fuzzing build's compiler, makes none.)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -fno-gnu-unique)
    endif()
    # A module shows the loader only the entry points it is loaded by (marked with a
    # default-visibility export); everything else, including the static libraries
    # linked into it, stays inside the module.
    set_target_properties(${target} PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
    # Every symbol a module calls must come from what it links: a call into a
    # folder linked after the caller, or into a library the module forgot to
    # name, fails at the module's link instead of at its load.
    # (Not in the fuzzing build: there the sanitizers' runtime is the program's.)
    if(NOT CALVEX_FUZZ)
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    # EXPORTS names what the module is loaded by; a test checks it exports nothing else.
    if(A_EXPORTS)
      add_test(NAME ${target}.Exports COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${target}>
        "-DEXPORTS=${A_EXPORTS}" -P ${CALVEX_CMAKE_DIR}/CheckModuleExports.cmake)
    endif()
  endif()
  foreach(inc IN LISTS A_INCLUDES)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${inc})
  endforeach()
  if(NOT A_QUALIFIED)
    foreach(dir IN LISTS A_DIRS)
      target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endforeach()
  endif()
  target_compile_options(${target} PRIVATE ${CALVEX_WARNINGS})
  target_link_libraries(${target} PUBLIC ${A_LINK} PRIVATE ${A_PRIVATE_LINK})
  if(A_PCH)
    target_precompile_headers(${target} PRIVATE ${A_PCH})
  elseif(srcs)
    if(kind STREQUAL "MODULE")
      _calvex_pch_owner(Module owner)
    else()
      _calvex_pch_owner(Library owner)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# calvex_tests(<target> DIRS ... LINK ... [SOURCES ...] [QUALIFIED]
#              [ENVIRONMENT <var=value>...] [SHARDS <n>])
# QUALIFIED as for calvex_library: the test folders are not include directories.
# SHARDS splits a long test program into n tests of its own (<target>-1 ...
# <target>-n), each running every n-th of its cases through GoogleTest's
# sharding, so that ctest -j runs them side by side.
function(calvex_tests target)
  cmake_parse_arguments(A "QUALIFIED" "SHARDS" "DIRS;LINK;SOURCES;ENVIRONMENT" ${ARGN})
  _calvex_glob(srcs ${A_DIRS})
  list(APPEND srcs ${A_SOURCES})
  add_executable(${target} ${srcs})
  if(NOT A_QUALIFIED)
    foreach(dir IN LISTS A_DIRS)
      target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endforeach()
  endif()
  target_compile_options(${target} PRIVATE ${CALVEX_WARNINGS})
  target_compile_options(${target} PRIVATE ${CALVEX_TEST_OPTIONS})
  target_link_libraries(${target} PRIVATE ${A_LINK} GTest::gtest_main GTest::gmock Threads::Threads)
  _calvex_pch_owner(Tests owner)
  target_precompile_headers(${target} REUSE_FROM ${owner})
  set(environment "QT_QPA_PLATFORM=offscreen" ${A_ENVIRONMENT})
  if(NOT A_SHARDS OR A_SHARDS LESS 2)
    _calvex_add_test(${target} ${target} "${environment}")
    return()
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(shard RANGE ${last})
    math(EXPR number "${shard} + 1")
    _calvex_add_test(${target}-${number} ${target}
                     "${environment};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

function(_calvex_add_test name program environment)
  add_test(NAME ${name} COMMAND ${program} WORKING_DIRECTORY ${CALVEX_BIN_DIR})
  # The limit catches a hang; a whole test program on a slow or busy machine
  # (the office converter starting several times) may take minutes.
  set_tests_properties(${name} PROPERTIES TIMEOUT 1800 ENVIRONMENT "${environment}")
endfunction()

# calvex_folder_libraries(<name> FOLDERS <folder>... INCLUDES <root>... [LINK ...])
# One static library per folder that holds sources, named after the folder's
# path with "_" for "/" (La/Src/Regions -> La_Src_Regions), in the order given:
# each folder links the folders before it, never those after it, so a call in
# the wrong direction leaves an undefined symbol at the module's link. A folder
# without sources yet makes no library. Headers are included by folder from the
# INCLUDE roots only. <name> is an INTERFACE library over all of them.
# "A|A/B|A/C" makes one library of a folder and sub-folders whose code calls
# each other both ways; it is named after the first.
function(calvex_folder_libraries name)
  cmake_parse_arguments(A "" "" "FOLDERS;INCLUDES;LINK" ${ARGN})
  set(below ${A_LINK})
  foreach(entry IN LISTS A_FOLDERS)
    string(REPLACE "|" ";" folders ${entry})
    list(GET folders 0 folder)
    _calvex_glob(srcs ${folders})
    if(NOT srcs)
      continue()
    endif()
    string(REPLACE "/" "_" target ${folder})
    add_library(${target} STATIC ${srcs})
    foreach(inc IN LISTS A_INCLUDES)
      target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${inc})
    endforeach()
    target_compile_options(${target} PRIVATE ${CALVEX_WARNINGS})
    target_link_libraries(${target} PUBLIC ${below})
    _calvex_pch_owner(Library owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    set(below ${target})
  endforeach()
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${below})
endfunction()

# calvex_bench(<target> DIRS ... LINK ...): a benchmark program, never run by ctest.
function(calvex_bench target)
  cmake_parse_arguments(A "" "" "DIRS;LINK;SOURCES" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    message(STATUS "Google Benchmark not found: ${target} is not built")
    return()
  endif()
  _calvex_glob(srcs ${A_DIRS})
  list(APPEND srcs ${A_SOURCES})
  add_executable(${target} ${srcs})
  target_compile_options(${target} PRIVATE ${CALVEX_WARNINGS})
  # The benchmarks' shared helpers: "Support/<Name>.h".
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/Bench)
  target_link_libraries(${target} PRIVATE ${A_LINK} benchmark::benchmark Threads::Threads)
  # make bench runs the programs of this list, wherever the build puts them.
  set_property(GLOBAL APPEND PROPERTY CALVEX_BENCH_PROGRAMS "$<TARGET_FILE:${target}>")
endfunction()

# calvex_header_check(<target> <folder> <prefix> [INCLUDES ...] [LINK ...]):
# an object library that compiles each header of <folder> on its
# own, included as "<prefix>/<Name>.h", with the include folders and
# libraries given.
function(calvex_header_check target folder prefix)
  cmake_parse_arguments(A "" "" "INCLUDES;LINK" ${ARGN})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  set(checks)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME_WE)
    set(check ${CMAKE_CURRENT_BINARY_DIR}/${target}/${name}Check.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${prefix}/${name}.h\"\n")
    list(APPEND checks ${check})
  endforeach()
  add_library(${target} OBJECT ${checks})
  target_compile_options(${target} PRIVATE ${CALVEX_WARNINGS})
  if(A_INCLUDES)
    target_include_directories(${target} PRIVATE ${A_INCLUDES})
  endif()
  target_link_libraries(${target} PRIVATE ${A_LINK})
endfunction()
