# The shell's file dialogs under a real X server, typed into with real keys
# (run by the shell check's runner, which gives it a session of its own).
add_executable(quova_dialog_check ${CMAKE_SOURCE_DIR}/tests/gui/dialog_check/dialog_check.cpp)
target_link_libraries(quova_dialog_check PRIVATE quova_gtk_shell quova_check_pages quova_core)
quova_test_code(quova_dialog_check)
add_test(NAME gui.file_dialogs
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/shell_check.py $<TARGET_FILE:quova_dialog_check>)
set_tests_properties(gui.file_dialogs PROPERTIES TIMEOUT 180)
