# The dashboard brought up by a second start, its library drawn with seeded
# notes and a board, checked in the real app under Xvfb + openbox; a
# screenshot of the library is left in test-artifacts/ of the build folder.
add_test(NAME gui.dashboard_library
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/dashboard_library_check.py
                 $<TARGET_FILE:quova-notes> ${CMAKE_BINARY_DIR}/test-artifacts)
set_tests_properties(gui.dashboard_library PROPERTIES TIMEOUT 300)
