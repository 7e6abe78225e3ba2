# A note folded, unfolded, resized and reshaped and a board unfolded and
# resized keep their places on the X server and in the database through
# desktop switches: the real app under Xvfb + openbox, without a compositor and
# with xcompmgr; a screenshot is left in test-artifacts/ of the build folder.
foreach(mode plain composited)
  set(flag "")
  if(mode STREQUAL "composited")
    set(flag "--compositor")
  endif()
  add_test(NAME gui.places.${mode}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/places_check.py
                   $<TARGET_FILE:quova-notes> ${CMAKE_BINARY_DIR}/test-artifacts ${flag})
  set_tests_properties(gui.places.${mode} PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endforeach()
