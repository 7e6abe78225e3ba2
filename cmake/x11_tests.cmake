# The Linux platform layer (src/platform/linux) tested against a real X server:
# each test process brings up its own Xvfb and openbox through
# tests/support/x_display.py, so the tests need no display of their own.
# Included from the top-level CMakeLists.txt, after cmake/app.cmake, when the
# app and the tests are built.

find_package(GTest REQUIRED)
include(GoogleTest)
pkg_check_modules(QUOVA_X11_TEST_DEPS REQUIRED IMPORTED_TARGET gtk+-3.0 x11 xrandr)

file(GLOB quova_x11_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/x11/*.cpp)
add_executable(quova_x11_tests ${quova_x11_test_sources})
quova_unity_whole(quova_x11_tests)
quova_test_code(quova_x11_tests)
target_include_directories(quova_x11_tests PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests/x11)
target_link_libraries(quova_x11_tests PRIVATE quova_linux_platform quova_core PkgConfig::QUOVA_X11_TEST_DEPS
                      GTest::gtest GTest::gtest_main)
target_compile_definitions(quova_x11_tests PRIVATE QUOVA_X_DISPLAY="${CMAKE_SOURCE_DIR}/tests/support/x_display.py")
gtest_discover_tests(quova_x11_tests DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES PROPERTIES TIMEOUT 180 LABELS x11)
