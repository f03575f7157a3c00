# qw_add_test(<name> SOURCES ... LIBS ...): one Qt Test executable run by CTest offscreen.
function(qw_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QW_TEST_DB_DIR="${CMAKE_BINARY_DIR}/databases")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QW_SOURCE_DIR=${CMAKE_SOURCE_DIR};QW_TEST_DB_DIR=${CMAKE_BINARY_DIR}/databases"
    TIMEOUT 600)
endfunction()

# A widget test that looks at windows as they open on a school laptop's 1280x800 screen,
# run once more as <name>_1024x768 on a school projector's 1024x768 screen.
function(qw_add_window_test name)
  qw_add_test(${name} ${ARGN})
  set(env QW_SOURCE_DIR=${CMAKE_SOURCE_DIR} QW_TEST_DB_DIR=${CMAKE_BINARY_DIR}/databases)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/support/screen-1280x800.json;QW_TEST_SCREEN=1280x800;${env}")
  add_test(NAME ${name}_1024x768 COMMAND ${name})
  set_tests_properties(${name}_1024x768 PROPERTIES TIMEOUT 600 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/support/screen-1024x768.json;QW_TEST_SCREEN=1024x768;${env}")
endfunction()
