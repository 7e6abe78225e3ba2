# Ten notes keep their places across restarts under CPU load, under Xvfb + openbox.
add_test(NAME gui.restart_places
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/restart_places_check.py $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.restart_places PROPERTIES TIMEOUT 600)
