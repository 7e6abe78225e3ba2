# The tray item over D-Bus, the global shortcuts, the dashboard window, a second
# start and quitting, checked in the real app under Xvfb + openbox + a session
# bus. The D-Bus side needs the system's python3 with its gi module.
find_program(QUOVA_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME gui.tray_and_shortcuts
         COMMAND ${QUOVA_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tests/gui/tray_check.py $<TARGET_FILE:quova-notes>)
set_tests_properties(gui.tray_and_shortcuts PROPERTIES TIMEOUT 300)
