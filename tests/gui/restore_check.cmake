# A backup and a replace restore in the real program under X: the windows come back.
add_executable(quova_restore_check ${CMAKE_SOURCE_DIR}/tests/gui/restore_check/restore_check.cpp)
target_link_libraries(quova_restore_check PRIVATE quova_gtk_shell quova_linux_platform quova_pages quova_core)
quova_test_code(quova_restore_check)
add_test(NAME gui.restore
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/restore_check.py $<TARGET_FILE:quova_restore_check>)
set_tests_properties(gui.restore PROPERTIES TIMEOUT 300)
