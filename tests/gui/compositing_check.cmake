# Note windows without a compositor (no frame) and with xcompmgr (re-made with a
# margin that keeps no old frames), under Xvfb + openbox.
add_test(NAME gui.compositing
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/compositing_check.py $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.compositing PROPERTIES TIMEOUT 300)
