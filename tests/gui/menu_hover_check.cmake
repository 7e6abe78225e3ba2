# A note's toolbar goes when its menu closes with the pointer away, under Xvfb + openbox.
add_test(NAME gui.menu_hover
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/menu_hover_check.py $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.menu_hover PROPERTIES TIMEOUT 300)
