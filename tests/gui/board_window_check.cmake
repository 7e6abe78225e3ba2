# A stored board with three pinned notes and a string in the real app, under
# Xvfb + openbox, and the real pointer on it; a screenshot of the board is
# left in test-artifacts/ of the build folder.
add_test(NAME gui.board_window
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/board_window_check.py
                 $<TARGET_FILE:quova-notes> ${CMAKE_BINARY_DIR}/test-artifacts)
set_tests_properties(gui.board_window PROPERTIES TIMEOUT 300)
