# A note window made again while it wakes (a compositor starting, then
# stopping) keeps what was typed into it: the real app under Xvfb + openbox;
# screenshots in test-artifacts/ of the build folder.
add_test(NAME gui.remade_window
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/remade_window_check.py $<TARGET_FILE:quova-notes>
                 ${CMAKE_BINARY_DIR}/test-artifacts)
set_tests_properties(gui.remade_window PROPERTIES TIMEOUT 300)
