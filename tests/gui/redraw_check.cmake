# Note and dashboard windows show their pages whole again after a desktop
# switch, a closed menu and windows dragged across them, and a note is a flat,
# straight sheet where nothing composites: the real app under Xvfb + openbox,
# without a compositor and with xcompmgr; screenshots of every step are left in
# test-artifacts/ of the build folder.
foreach(mode plain composited)
  set(flag "")
  if(mode STREQUAL "composited")
    set(flag "--compositor")
  endif()
  add_test(NAME gui.redraw.${mode}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/redraw_check.py
                   $<TARGET_FILE:quova-notes> ${CMAKE_BINARY_DIR}/test-artifacts ${flag})
  set_tests_properties(gui.redraw.${mode} PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endforeach()
