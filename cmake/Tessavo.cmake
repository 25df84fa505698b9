# tessavo_test(NAME LABELS <labels...> SOURCES <files...> LIBS <libs...> [TIMEOUT <seconds>])
# One GoogleTest executable registered as one ctest entry, labelled by what it needs.
# Every test has a time limit (default 300 s), so a hang fails in minutes.
function(tessavo_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tessavo_test_support GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "TESSAVO_SOURCE_DIR=${CMAKE_SOURCE_DIR};TESSAVO_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# tessavo_library(NAME SOURCES <files...> LIBS <libs...>): a wx-free core library.
function(tessavo_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS} Threads::Threads)
endfunction()

# tessavo_fuzz_target(NAME SOURCE <file> LIBS <libs...> [SEEDS <folder>])
# A libFuzzer target; only clang builds make it (callers check). When SEEDS is
# given and exists, ctest replays the target over it as a quick regression check.
function(tessavo_fuzz_target name)
  cmake_parse_arguments(F "" "SOURCE;SEEDS" "LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCE})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(F_SEEDS AND EXISTS ${F_SEEDS})
    add_test(NAME ${name}_seeds COMMAND ${name} -runs=0 ${F_SEEDS})
    set_tests_properties(${name}_seeds PROPERTIES LABELS unit TIMEOUT 120)
  endif()
endfunction()
