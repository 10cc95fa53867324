# The level checks, one ctest entry a level and check, so that a designer runs one
# (`ctest -R SlackCheck.Level07`) and the suite spreads them over its jobs. Levels listed in
# KnownFailures.txt must fail their check, and fail the test once they pass.
file(GLOB level_sources ${CMAKE_SOURCE_DIR}/content/levels/Level*.txt)
set(known ${CMAKE_SOURCE_DIR}/tools/levels/KnownFailures.txt)
foreach(source ${level_sources})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "^Level0*" "" number ${name})
  set(checks ClockCheck:clock_check)
  # Six runs a move, 67 players a level: the slack and lazy checks are the long ones, and they
  # check the levels, not the code (the clock check and the searcher run the same players'
  # code), so the sanitizers' run of the suite leaves them out.
  if(NOT PIBBETS_SANITIZE)
    list(APPEND checks LazyPlayers:lazy_players SlackCheck:slack_check)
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

# The level searcher: on each shipped level a small budget of plans (the targeted ones come
# first); on the copies of levels as they were when a break was found, that break must be found
# again, on each level tests/tools/backroutes/Known.txt lists. The full budget is the bench target
# level-search.
foreach(source ${level_sources})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "^Level0*" "" number ${name})
  add_test(NAME LevelSearch.${name}
           COMMAND pibbets_level_search ${CMAKE_SOURCE_DIR}/content $<TARGET_FILE:pibbets> ${CMAKE_BINARY_DIR}/data
                   ${CMAKE_BINARY_DIR}/level-checks/search --level ${number} --known ${known} --runs 60 --budget 60)
  set_tests_properties(LevelSearch.${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "${PIBBETS_TEST_ENVIRONMENT}")
endforeach()
set(backroutes ${CMAKE_SOURCE_DIR}/tests/tools/backroutes)
file(STRINGS ${backroutes}/Known.txt expected REGEX "^search [0-9]+")
foreach(line ${expected})
  string(REGEX REPLACE "^search ([0-9]+).*" "\\1" number "${line}")
  set(name Level${number})
  if(number LESS 10)
    set(name Level0${number})
  endif()
  add_test(NAME LevelSearchFindsBreaks.${name}
           COMMAND pibbets_level_search ${backroutes} $<TARGET_FILE:pibbets> ${CMAKE_BINARY_DIR}/data
                   ${CMAKE_BINARY_DIR}/level-checks/backroutes --level ${number} --known ${backroutes}/Known.txt
                   --runs 3000 --budget 600)
  set_tests_properties(LevelSearchFindsBreaks.${name} PROPERTIES TIMEOUT 900 ENVIRONMENT "${PIBBETS_TEST_ENVIRONMENT}")
endforeach()
