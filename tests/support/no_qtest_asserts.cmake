# Fails, listing file:line, when a test source uses a QtTest check or wait
# macro. Inside a GoogleTest case those only log and return from the
# function on failure: the case still passes, so the check can never fail.
# Use the gtest assertions and tests/support/wait.h instead.
#
#   cmake -DKX_TEST_DIR=<tests folder> -P no_qtest_asserts.cmake
if(NOT KX_TEST_DIR)
  message(FATAL_ERROR "KX_TEST_DIR not set")
endif()

# A macro name as a whole word, followed by its argument list.
set(kx_macro "(QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z0-9_]*|QTRY_[A-Z0-9_]+|QFAIL|QEXPECT_FAIL|QSKIP|QFETCH)[ \t]*\\(")
set(kx_pattern "(^|[^A-Za-z0-9_])${kx_macro}")

file(GLOB_RECURSE kx_sources RELATIVE ${KX_TEST_DIR}
     ${KX_TEST_DIR}/*.cpp ${KX_TEST_DIR}/*.cc ${KX_TEST_DIR}/*.h ${KX_TEST_DIR}/*.hpp)
list(SORT kx_sources)
set(kx_found "")
foreach(rel IN LISTS kx_sources)
  file(STRINGS ${KX_TEST_DIR}/${rel} kx_hits REGEX "${kx_pattern}" LIMIT_COUNT 1)
  if(NOT kx_hits)
    continue()
  endif()
  # Number the lines: one list element per line, after taking out what
  # CMake lists would split or join on.
  file(READ ${KX_TEST_DIR}/${rel} kx_text)
  string(REPLACE ";" "," kx_text "${kx_text}")
  string(REPLACE "\\" "/" kx_text "${kx_text}")
  string(REPLACE "[" "(" kx_text "${kx_text}")
  string(REPLACE "]" ")" kx_text "${kx_text}")
  string(REPLACE "\n" ";" kx_lines "${kx_text}")
  set(n 0)
  foreach(line IN LISTS kx_lines)
    math(EXPR n "${n} + 1")
    if(line MATCHES "${kx_pattern}")
      string(APPEND kx_found "  ${rel}:${n}: ${CMAKE_MATCH_2}\n")
    endif()
  endforeach()
endforeach()

if(kx_found)
  message(FATAL_ERROR "QtTest macros in GoogleTest sources never fail a test; "
                      "use gtest assertions and tests/support/wait.h:\n${kx_found}")
endif()
list(LENGTH kx_sources kx_count)
message(STATUS "no QtTest check macros in ${kx_count} test sources")
