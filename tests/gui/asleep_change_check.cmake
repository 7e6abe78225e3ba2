# A sleeping note changed from the dashboard, in the real app under Xvfb + openbox, with a compositing manager and without.
add_test(NAME gui.asleep_change
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/asleep_change_check.py $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.asleep_change PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
add_test(NAME gui.asleep_change_composited
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/asleep_change_check.py $<TARGET_FILE:quova-notes>
                 --composited)
set_tests_properties(gui.asleep_change_composited PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
