# A double press on a note's strip folds and unfolds it in the real app, under Xvfb + openbox.
add_test(NAME gui.strip
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/strip_check.py $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.strip PROPERTIES TIMEOUT 300)
