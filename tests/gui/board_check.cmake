# A board opens as an undecorated window of its stored size, takes a note window
# dragged onto it, and keeps its place, size and fold across restarts, checked
# under Xvfb + openbox.
add_test(NAME gui.board
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/board_check.py $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.board PROPERTIES TIMEOUT 300)
