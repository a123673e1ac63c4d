# Shared build settings: every target of the project links morlix_build_options.
add_library(morlix_build_options INTERFACE)
target_compile_features(morlix_build_options INTERFACE cxx_std_20)
target_compile_definitions(morlix_build_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS)
target_compile_options(morlix_build_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
if(MORLIX_WERROR)
  target_compile_options(morlix_build_options INTERFACE -Werror)
endif()

if(MORLIX_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(MORLIX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(MORLIX_SANITIZE)
  message(FATAL_ERROR "MORLIX_SANITIZE must be address, thread or empty")
endif()
if(MORLIX_FUZZ)
  # Coverage feedback for the whole core, not only the fuzz entry points.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# morlix_add_test(NAME name [WIDGETS] SOURCES ... LIBS ... [LABELS ...]): one test executable per
# subsystem, run by CTest with the offscreen platform so forms need no display. WIDGETS gives it the
# entry that makes a QApplication; the others get one that makes a QCoreApplication.
function(morlix_add_test)
  cmake_parse_arguments(T "WIDGETS" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_WIDGETS)
    set(test_main morlix_test_main_widgets)
  else()
    set(test_main morlix_test_main_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE morlix_build_options morlix_testsupport ${test_main} ${T_LIBS}
    GTest::gtest GTest::gmock)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}")
  if("threaded" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY MORLIX_THREADED_TESTS ${T_NAME})
  endif()
endfunction()

# morlix_add_postgres_test(NAME name [FILTER gtest-filter]): runs the test executable `name` a second
# time, as `name_postgres` with the label "postgres", on a PostgreSQL cluster instead of SQLite
# (MORLIX_TEST_STORE=postgres; the cluster is the one MORLIX_TEST_POSTGRES names, see
# scripts/postgres-cluster.sh). FILTER leaves out the tests that stage SQLite's own files.
function(morlix_add_postgres_test)
  cmake_parse_arguments(T "" "NAME;FILTER" "" ${ARGN})
  set(filter "*")
  if(T_FILTER)
    set(filter "${T_FILTER}")
  endif()
  add_test(NAME ${T_NAME}_postgres COMMAND ${T_NAME} --gtest_filter=${filter})
  set_tests_properties(${T_NAME}_postgres PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;MORLIX_TEST_STORE=postgres"
    TIMEOUT 600
    LABELS postgres)
endfunction()
