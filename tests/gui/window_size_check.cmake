# A note window shrinks and grows with its paper (fold, unfold, shape), under Xvfb + openbox.
add_test(NAME gui.window_size
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/window_size_check.py $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.window_size PROPERTIES TIMEOUT 300)
