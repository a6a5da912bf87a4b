# Shared build helpers.

# The project's version as PONDMERE_VERSION, for the programs that show or report it.
add_library(pondmere_version INTERFACE)
target_compile_definitions(pondmere_version INTERFACE PONDMERE_VERSION="${PROJECT_VERSION}")

# pondmere_library(name SOURCES ... [DEPS ...]) — a static engine library whose headers are
# included as "folder/header.h" from the source root.
function(pondmere_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# The programs of the tests labelled "tsan", which the ThreadSanitizer run builds alone.
add_custom_target(tsan_tests)

# pondmere_test(name SOURCES ... [DEPS ...] [LABELS ...]) — a Qt Test program run by CTest.
# Label "webengine" keeps a test out of the sanitizer run; "slow" marks long ones; "tsan" puts
# it in the ThreadSanitizer run.
function(pondmere_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE Qt6::Test ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;PONDMERE_BIN=${CMAKE_BINARY_DIR}/bin;PONDMERE_SOURCE=${PROJECT_SOURCE_DIR}")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
  if("tsan" IN_LIST A_LABELS)
    add_dependencies(tsan_tests ${name})
  endif()
  # the real client refuses to start while another copy runs, so its end-to-end runs take turns
  if("e2e" IN_LIST A_LABELS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK pondmere_client)
  endif()
endfunction()

# pondmere_fuzzer(name SOURCES ... [DEPS ...]) — target fuzz_<name>; seeds live in fuzz/<name>/seeds.
function(pondmere_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${A_SOURCES})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
