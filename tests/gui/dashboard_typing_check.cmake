# Keys typed into a dashboard the moment it opens reach its search field, in
# order, checked in the real app under Xvfb + openbox; a screenshot is left in
# test-artifacts/ of the build folder.
add_test(NAME gui.dashboard_typing
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/dashboard_typing_check.py
                 $<TARGET_FILE:quova-notes> ${CMAKE_BINARY_DIR}/test-artifacts)
set_tests_properties(gui.dashboard_typing PROPERTIES TIMEOUT 300)
