# Helpers shared by every subsystem's CMakeLists.

# Flags and configuration macros common to all of our code.
add_library(shooter_options INTERFACE)
# Source names in messages are relative to the repository, whether the
# compiler sees absolute paths or (through the compiler cache's base
# directory) paths relative to the build tree.
file(RELATIVE_PATH shooter_source_from_build "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
string(REGEX REPLACE "/+$" "" shooter_source_from_build "${shooter_source_from_build}")
target_compile_options(shooter_options INTERFACE -Wall -Wextra
  "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/="
  "-fmacro-prefix-map=${shooter_source_from_build}/=")
if(SHOOTER_CONFIG STREQUAL "debug")
  target_compile_definitions(shooter_options INTERFACE PX_DEBUG=1)
else()
  target_compile_definitions(shooter_options INTERFACE PX_DEBUG=0 PX_RELEASE=1)
endif()

# shooter_library(<name> DIRS <dir>... [RECURSE] [DEPS <target>...] [INCLUDES <dir>...]
#                 [ALONE <file>...])
# One static library from every .cpp/.c in the listed directories. Its public
# include directories are the listed ones plus INCLUDES, so a target sees only
# the headers of what it links. The files are compiled a few at a time in one
# unit (SHOOTER_UNITY_LIBS); the ALONE files (relative to the calling
# CMakeLists.txt), whose file-local names clash with another file's of the
# library, are compiled alone.
function(shooter_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DIRS;DEPS;INCLUDES;ALONE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    if(ARG_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
    else()
      file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
    endif()
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # Nothing built yet: an interface library keeps dependents linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_DIRS} ${ARG_INCLUDES})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${SHOOTER_UNITY_LIBS} UNITY_BUILD_BATCH_SIZE ${SHOOTER_UNITY_BATCH})
  if(ARG_ALONE)
    set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(SHOOTER_UNITY_LIBS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A unity unit includes the files, so GCC would take a type that holds a
    # file-local one for a type a header declares.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_include_directories(${name} PUBLIC ${ARG_DIRS} ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE shooter_options)
endfunction()

# shooter_test(<name> DIR <dir> [LABEL unit|gl|slow] [DEPS <target>...] [EXCLUDE <file>...])
# The test cases of every .cpp in DIR (less the EXCLUDE files): an object
# library <name> with the folder's own include directories, definitions and
# options, linked into its subsystem's GoogleTest program (see
# shooter_test_programs); each test case becomes a CTest test with the label.
# GL tests run with a display (the test command starts Xvfb); OWN_SCREEN gives
# the folder's program an X server of its own. The files are
# compiled a few at a time in one unit: a file whose file-local names clash
# with another's of its folder is marked SKIP_UNITY_BUILD_INCLUSION in the
# folder's CMakeLists.txt and compiled alone.
function(shooter_test name)
  cmake_parse_arguments(ARG "OWN_SCREEN" "DIR;LABEL" "DEPS;EXCLUDE" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  foreach(file IN LISTS ARG_EXCLUDE)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${ARG_DIR}")
    list(REMOVE_ITEM sources "${file}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} shooter_options GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
  # Folders share a program, each with its own fuzz entry.
  target_compile_definitions(${name} PRIVATE LLVMFuzzerTestOneInput=LLVMFuzzerTestOneInput_${name})
  target_compile_options(${name} PRIVATE ${SHOOTER_TEST_OPT})
  if(SHOOTER_CONFIG STREQUAL "debug" AND NOT SHOOTER_FUZZ)
    target_compile_options(${name} PRIVATE ${SHOOTER_TEST_DEBUG_INFO})
  endif()
  if(SHOOTER_FUZZ)
    # Coverage counters guide the fuzz targets through the libraries; the
    # tests' own code needs none (it compiles in half the time without).
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${SHOOTER_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE ${SHOOTER_UNITY_TEST_BATCH})
  if(SHOOTER_UNITY_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A unity unit includes the test files, so GCC would take a fixture in an
    # anonymous namespace for one a header declares.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()

  # The program: one per subsystem (the folder under tests/, or under
  # tests/library/ and tests/quillmark_utl/; the scene runtime's two folders
  # are one), the cases of another label apart.
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/tests" "${ARG_DIR}")
  string(REPLACE "/" ";" parts "${rel}")
  list(GET parts 0 area)
  list(LENGTH parts depth)
  if(area MATCHES "^(library|quillmark_utl)$" AND depth GREATER 1)
    list(GET parts 1 area)
  elseif(area STREQUAL "quillmark_loc")
    set(area quillmark)
  elseif(area STREQUAL "KalvretPlayer")
    set(area kalvret)
  endif()
  set(program tests_${area})
  if(SHOOTER_TEST_PROGRAM)
    # The folder's CMakeLists.txt names a program of its own.
    set(program ${SHOOTER_TEST_PROGRAM})
  endif()
  if(NOT ARG_LABEL STREQUAL "unit")
    string(REPLACE ";" "_" suffix "${ARG_LABEL}")
    string(APPEND program _${suffix})
  endif()
  get_property(programs GLOBAL PROPERTY SHOOTER_TEST_PROGRAMS)
  if(NOT program IN_LIST programs)
    set_property(GLOBAL APPEND PROPERTY SHOOTER_TEST_PROGRAMS ${program})
    set_property(GLOBAL PROPERTY SHOOTER_TEST_LABEL_${program} ${ARG_LABEL})
  endif()
  set_property(GLOBAL APPEND PROPERTY SHOOTER_TEST_PARTS_${program} ${name})
  if(ARG_OWN_SCREEN)
    set_property(GLOBAL PROPERTY SHOOTER_TEST_OWN_SCREEN_${program} TRUE)
  endif()
  set_property(GLOBAL APPEND PROPERTY SHOOTER_TEST_ALL_PARTS ${name})
endfunction()

# Makes the test programs the shooter_test calls gathered: build/<config>/tests/<program>.
# Each program runs whole, every case in one process, as SHOOTER_TEST_SHARDS
# CTest tests <program>.<shard> (GoogleTest's own sharding), and writes its
# cases' results to build/<config>/tests/results/<program>.<shard>.json
# (scripts/gtest_totals.py counts them). SHOOTER_TEST_PER_CASE makes one CTest
# test of each case instead, for `ctest -R Suite.Case` while working on it.
function(shooter_test_programs)
  get_property(programs GLOBAL PROPERTY SHOOTER_TEST_PROGRAMS)
  set(results "${CMAKE_BINARY_DIR}/tests/results")
  file(MAKE_DIRECTORY "${results}")
  set(listed)
  # The folders' path definitions (source and build tree) through the
  # descriptor the test main opens on build/<config>/tests: the same
  # compile command in every clone.
  set(dir_fd "/proc/self/fd/${SHOOTER_TEST_DIR_FD}")
  file(RELATIVE_PATH source_from_tests "${CMAKE_BINARY_DIR}/tests" "${CMAKE_SOURCE_DIR}")
  string(REGEX REPLACE "/+$" "" source_from_tests "${source_from_tests}")
  get_property(all_parts GLOBAL PROPERTY SHOOTER_TEST_ALL_PARTS)
  foreach(part IN LISTS all_parts)
    get_target_property(defs ${part} COMPILE_DEFINITIONS)
    if(defs)
      string(REPLACE "${CMAKE_BINARY_DIR}/" "${dir_fd}/../" defs "${defs}")
      string(REPLACE "${CMAKE_SOURCE_DIR}/" "${dir_fd}/${source_from_tests}/" defs "${defs}")
      string(REPLACE "${CMAKE_SOURCE_DIR}\"" "${dir_fd}/${source_from_tests}\"" defs "${defs}")
      set_target_properties(${part} PROPERTIES COMPILE_DEFINITIONS "${defs}")
    endif()
  endforeach()
  foreach(program IN LISTS programs)
    get_property(parts GLOBAL PROPERTY SHOOTER_TEST_PARTS_${program})
    get_property(label GLOBAL PROPERTY SHOOTER_TEST_LABEL_${program})
    add_executable(${program})
    target_link_libraries(${program} PRIVATE ${parts} shooter_test_main GTest::gtest)
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    if(SHOOTER_TEST_PER_CASE)
      gtest_discover_tests(${program}
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
        PROPERTIES LABELS ${label}
        DISCOVERY_TIMEOUT 60)
      continue()
    endif()
    # A program that moves the X pointer runs on an X server of its own: the
    # other tests' windows, sharing the run's display, move it too.
    get_property(own_screen GLOBAL PROPERTY SHOOTER_TEST_OWN_SCREEN_${program})
    set(launch)
    if(own_screen)
      set(launch env -u DISPLAY bash "${CMAKE_SOURCE_DIR}/scripts/xvfb.sh")
    endif()
    math(EXPR last "${SHOOTER_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${program}.${shard}
        COMMAND ${launch} $<TARGET_FILE:${program}> "--gtest_output=json:${results}/${program}.${shard}.json"
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
      set_tests_properties(${program}.${shard} PROPERTIES LABELS ${label} TIMEOUT ${SHOOTER_TEST_TIMEOUT}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${SHOOTER_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
      string(APPEND listed "${program}.${shard}\n")
    endforeach()
  endforeach()
  # The result files a whole run leaves.
  file(WRITE "${CMAKE_BINARY_DIR}/tests/test_programs.txt" "${listed}")
endfunction()

# Adds every immediate subdirectory of the current one that has a CMakeLists.txt.
function(shooter_add_subdirs)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(dir "${child}" DIRECTORY)
    add_subdirectory("${dir}")
  endforeach()
endfunction()
