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

# shooter_library(<name> DIRS <dir>... [RECURSE] [DEPS <target>...] [INCLUDES <dir>...])
# One static library from every .cpp/.c in the listed directories. Its public
# include directories are the listed ones plus INCLUDES, so a target sees only
# the headers of what it links.
function(shooter_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DIRS;DEPS;INCLUDES" ${ARGN})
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
  target_include_directories(${name} PUBLIC ${ARG_DIRS} ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE shooter_options)
endfunction()

# shooter_test(<name> DIR <dir> [LABEL unit|gl|slow] [DEPS <target>...])
# One GoogleTest program from every .cpp in DIR; each test case becomes a CTest
# test with the label. GL tests run with a display (the test command starts Xvfb).
function(shooter_test name)
  cmake_parse_arguments(ARG "" "DIR;LABEL" "DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} shooter_options GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    PROPERTIES LABELS ${ARG_LABEL}
    DISCOVERY_TIMEOUT 60)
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
