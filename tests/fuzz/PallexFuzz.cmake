# libFuzzer targets over framework readers: the harness and every object of
# pallex (the fuzz build compiles every library with AddressSanitizer and
# UBSan), so an overrun inside the reader is caught. Clang only, and only with
# SHOOTER_FUZZ.
include_guard(GLOBAL)

function(pallex_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT SHOOTER_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  get_target_property(pallex_includes pallex INCLUDE_DIRECTORIES)
  get_target_property(pallex_links pallex LINK_LIBRARIES)
  set(sanitize -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:pallex>)
  target_include_directories(${name} PRIVATE ${pallex_includes})
  target_link_libraries(${name} PRIVATE ${pallex_links} ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${sanitize} -g)
  target_link_options(${name} PRIVATE ${sanitize})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
endfunction()
