# The port's own menu: plain code that every host links, with the content it draws in (the
# lettering, the palette, the level titles in both languages) built in, so that it shows
# alike over any data folder.
set(MENU_CONTENT ${CMAKE_SOURCE_DIR}/content)
file(GLOB MENU_LEVELS ${MENU_CONTENT}/levels/Level*.txt)
list(SORT MENU_LEVELS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${MENU_CONTENT}/font.txt ${MENU_CONTENT}/palette.txt ${MENU_CONTENT}/levels/titles.nl
  ${MENU_LEVELS})
file(READ ${MENU_CONTENT}/font.txt MENU_FONT)
file(READ ${MENU_CONTENT}/palette.txt MENU_PALETTE)
file(READ ${MENU_CONTENT}/levels/titles.nl MENU_DUTCH_TITLES)
set(MENU_TITLES "")
foreach(level ${MENU_LEVELS})
  file(STRINGS ${level} title REGEX "^title ")
  string(APPEND MENU_TITLES "${title}\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/MenuContent.cpp.in ${CMAKE_BINARY_DIR}/generated/MenuContent.cpp @ONLY)

add_library(pibbets_menu STATIC ${CMAKE_BINARY_DIR}/generated/MenuContent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Lettering.cpp ${CMAKE_CURRENT_LIST_DIR}/Menu.cpp ${CMAKE_CURRENT_LIST_DIR}/MenuFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/MenuTexts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuPicture.cpp ${CMAKE_CURRENT_LIST_DIR}/MenuRuns.cpp ${CMAKE_CURRENT_LIST_DIR}/Progress.cpp)
target_link_libraries(pibbets_menu PUBLIC pibbets_core)
target_compile_options(pibbets_menu PRIVATE ${PIBBETS_WARNINGS})
