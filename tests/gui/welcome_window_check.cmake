# The welcome note's window on a clean profile, checked under Xvfb + openbox.
# Include where the quova-notes target and Python3 are known (with the app's
# other checks).
add_test(NAME gui.welcome_window
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/welcome_window_check.py
                 $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.welcome_window PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
