# Saving settings whose shortcut another X client holds, against a real X
# server (run by the shell check's runner, which gives it a session of its own).
add_executable(quova_settings_check ${CMAKE_SOURCE_DIR}/tests/gui/settings_check/settings_check.cpp)
target_link_libraries(quova_settings_check PRIVATE quova_gtk_shell quova_linux_platform quova_check_pages quova_core)
quova_test_code(quova_settings_check)
add_test(NAME gui.settings_grab
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/shell_check.py $<TARGET_FILE:quova_settings_check>)
set_tests_properties(gui.settings_grab PROPERTIES TIMEOUT 180)
