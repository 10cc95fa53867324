# The level checks, one ctest entry a level and check, so that a designer runs one
# (`ctest -R SlackCheck.Level07`) and the suite spreads them over its jobs. Levels listed in
# KnownFailures.txt must fail their check, and fail the test once they pass.
file(GLOB level_sources ${CMAKE_SOURCE_DIR}/content/levels/Level*.txt)
set(known ${CMAKE_SOURCE_DIR}/tools/levels/KnownFailures.txt)
foreach(source ${level_sources})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "^Level0*" "" number ${name})
  set(checks LazyPlayers:lazy_players ClockCheck:clock_check)
  # Six runs a move: the slack check is the long one, and it checks the levels, not the code,
  # so the sanitizers' run of the suite leaves it out.
  if(NOT PIBBETS_SANITIZE)
    list(APPEND checks SlackCheck:slack_check)
  endif()
  foreach(check ${checks})
    string(REPLACE ":" ";" check ${check})
    list(GET check 0 test)
    list(GET check 1 tool)
    add_test(NAME ${test}.${name}
             COMMAND pibbets_${tool} ${CMAKE_SOURCE_DIR}/content $<TARGET_FILE:pibbets> ${CMAKE_BINARY_DIR}/data
                     ${CMAKE_BINARY_DIR}/level-checks/${tool} --level ${number} --known ${known} --jobs 1)
    set_tests_properties(${test}.${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${PIBBETS_TEST_ENVIRONMENT}")
  endforeach()
endforeach()
