# A board and the real pointer under Xvfb + openbox: a small pinned note picked
# up by its strip, the corner dragged with Shift to add room, the folded strip
# as wide as its name; screenshots in test-artifacts/board-pointer of the build folder.
add_test(NAME gui.board_pointer
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/board_pointer_check.py
                 $<TARGET_FILE:quova-notes> ${CMAKE_BINARY_DIR}/test-artifacts)
set_tests_properties(gui.board_pointer PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
