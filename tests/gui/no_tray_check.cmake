# Where no tray host runs: the welcome that tells how to reach the program, the
# dashboard's own menu bar with Quit and Ctrl+Q, beside a StatusNotifierWatcher
# and an XEmbed tray stand-in, under Xvfb + openbox and a session bus of its own.
# The stand-ins need the system's python3 with its gi module.
find_program(QUOVA_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME gui.no_tray
         COMMAND ${QUOVA_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tests/gui/no_tray_check.py $<TARGET_FILE:quova-notes>
                 ${CMAKE_BINARY_DIR}/test-artifacts)
set_tests_properties(gui.no_tray PROPERTIES TIMEOUT 400)
