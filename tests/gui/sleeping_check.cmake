# Sleeping notes in the real app, under Xvfb + openbox, with a compositing manager and without.
add_test(NAME gui.sleeping
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/sleeping_check.py $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.sleeping PROPERTIES TIMEOUT 300)
add_test(NAME gui.sleeping_composited
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/sleeping_check.py $<TARGET_FILE:quova-notes>
                 --composited)
set_tests_properties(gui.sleeping_composited PROPERTIES TIMEOUT 300)
