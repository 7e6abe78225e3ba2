# Nothing typed is lost at the end of the session, nor when the database was locked, in the real app under Xvfb + openbox.
add_test(NAME gui.quit_flush
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/quit_flush_check.py $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.quit_flush PROPERTIES TIMEOUT 600)
