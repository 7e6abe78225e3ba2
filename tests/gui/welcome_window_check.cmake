# The welcome note's window on a clean profile, checked under Xvfb + openbox;
# a screenshot of its page is left in test-artifacts/ of the build folder.
add_test(NAME gui.welcome_window
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/welcome_window_check.py
                 $<TARGET_FILE:quova-notes> ${CMAKE_BINARY_DIR}/test-artifacts)
set_tests_properties(gui.welcome_window PROPERTIES TIMEOUT 300)
