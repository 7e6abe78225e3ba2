# A moved note window keeps its place across a restart, checked under Xvfb + openbox.
add_test(NAME gui.geometry
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/geometry_check.py $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.geometry PROPERTIES TIMEOUT 300)
