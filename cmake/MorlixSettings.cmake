# Shared build settings: every target of the project links morlix_settings.
add_library(morlix_settings INTERFACE)
target_compile_features(morlix_settings INTERFACE cxx_std_20)
target_compile_definitions(morlix_settings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS)
target_compile_options(morlix_settings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
if(MORLIX_WERROR)
  target_compile_options(morlix_settings INTERFACE -Werror)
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

# morlix_add_test(NAME name SOURCES ... LIBS ...): one test executable per subsystem,
# run by CTest with the offscreen platform so forms need no display.
function(morlix_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE morlix_settings morlix_testsupport ${T_LIBS}
    GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}")
endfunction()
