# tessavo_test(NAME LABELS <labels...> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable registered as one ctest entry, labelled by what it needs.
function(tessavo_test name)
  cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}"
    ENVIRONMENT "TESSAVO_SOURCE_DIR=${CMAKE_SOURCE_DIR};TESSAVO_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# tessavo_library(NAME SOURCES <files...> LIBS <libs...>): a wx-free core library.
function(tessavo_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS} Threads::Threads)
endfunction()
