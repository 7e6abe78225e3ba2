# The desktop app: the pages built and embedded compressed, the GTK shell, the
# Linux platform and the process entry, linked into quova-notes. Included by the
# root CMakeLists when QUOVA_APP is ON.

pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(DBUSMENU REQUIRED IMPORTED_TARGET dbusmenu-glib-0.4)

# --- the page embedder, a build tool
add_executable(quova_embed_pages ${CMAKE_SOURCE_DIR}/src/shell/gtk/tools/embed_pages.cpp
                                 ${CMAKE_SOURCE_DIR}/src/shell/page_serving.cpp)
target_include_directories(quova_embed_pages PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quova_embed_pages PRIVATE PkgConfig::ZSTD)

# quova_embed_page_table(<target> <pages dir> <files or stamps the pages come from>...)
# makes the static library <target>: the compressed files of <pages dir> and the
# table that finds them (embedded_pages()). A missing folder gives an empty table.
function(quova_embed_page_table target pages_dir)
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  set(blob ${CMAKE_CURRENT_BINARY_DIR}/${target}_blob.bin)
  add_custom_command(
    OUTPUT ${table} ${blob}
    COMMAND quova_embed_pages ${pages_dir} ${table} ${blob}
    DEPENDS quova_embed_pages ${ARGN}
    COMMENT "Embedding the pages of ${pages_dir}")
  add_library(${target} STATIC ${table} ${CMAKE_SOURCE_DIR}/src/shell/gtk/page_store.cpp)
  set_source_files_properties(${table} PROPERTIES OBJECT_DEPENDS ${blob})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC quova_core PkgConfig::ZSTD)
endfunction()

# --- the pages: built with npm into pages/dist, then embedded
set(QUOVA_PAGES_DIR ${CMAKE_SOURCE_DIR}/pages)
if(EXISTS ${QUOVA_PAGES_DIR}/package.json)
  find_program(NPM_EXECUTABLE npm REQUIRED)
  file(GLOB_RECURSE quova_page_sources CONFIGURE_DEPENDS
       ${QUOVA_PAGES_DIR}/assets/* ${QUOVA_PAGES_DIR}/fonts/* ${QUOVA_PAGES_DIR}/public/*
       ${QUOVA_PAGES_DIR}/src/*)
  file(GLOB quova_page_tops CONFIGURE_DEPENDS ${QUOVA_PAGES_DIR}/*.html ${QUOVA_PAGES_DIR}/*.json
       ${QUOVA_PAGES_DIR}/*.ts ${QUOVA_PAGES_DIR}/*.mjs ${QUOVA_PAGES_DIR}/*.js)
  set(pages_stamp ${CMAKE_CURRENT_BINARY_DIR}/pages_built.stamp)
  add_custom_command(
    OUTPUT ${pages_stamp}
    COMMAND sh -c "[ node_modules/.package-lock.json -nt package-lock.json ] || \"$0\" ci --no-audit --no-fund"
            ${NPM_EXECUTABLE}
    COMMAND ${NPM_EXECUTABLE} run build
    COMMAND ${CMAKE_COMMAND} -E touch ${pages_stamp}
    WORKING_DIRECTORY ${QUOVA_PAGES_DIR}
    DEPENDS ${quova_page_sources} ${quova_page_tops}
    COMMENT "Building the pages"
    USES_TERMINAL
    VERBATIM)
  quova_embed_page_table(quova_pages ${QUOVA_PAGES_DIR}/dist ${pages_stamp})
else()
  quova_embed_page_table(quova_pages ${CMAKE_CURRENT_BINARY_DIR}/no-pages)
endif()

# --- the GTK shell (every file of src/shell/gtk; its tools are built above)
file(GLOB quova_gtk_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/gtk/*.cpp)
list(FILTER quova_gtk_sources EXCLUDE REGEX "/page_store\\.cpp$")
add_library(quova_gtk_shell STATIC ${quova_gtk_sources})
quova_unity_by_folder(quova_gtk_shell)
target_include_directories(quova_gtk_shell PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quova_gtk_shell PUBLIC quova_core PkgConfig::GTK3 PkgConfig::X11
                                             PkgConfig::ZSTD PkgConfig::DBUSMENU Threads::Threads ${CMAKE_DL_LIBS})
# The web engine's headers only: the shell loads the engine itself once a page
# is first needed (web_engine.cpp), so that the notes show before it is loaded.
target_include_directories(quova_gtk_shell PUBLIC ${WEBKIT_INCLUDE_DIRS})
target_compile_options(quova_gtk_shell PUBLIC ${WEBKIT_CFLAGS_OTHER})

# --- the Linux platform
file(GLOB quova_linux_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/linux/*.cpp)
add_library(quova_linux_platform STATIC ${quova_linux_sources})
quova_unity_by_folder(quova_linux_platform)
target_include_directories(quova_linux_platform PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quova_linux_platform PUBLIC quova_core PkgConfig::GTK3 PkgConfig::X11)
pkg_check_modules(XRANDR REQUIRED IMPORTED_TARGET xrandr)
target_link_libraries(quova_linux_platform PUBLIC PkgConfig::XRANDR)

# --- the app
add_executable(quova-notes ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
target_link_libraries(quova-notes PRIVATE quova_gtk_shell quova_linux_platform quova_pages quova_core)
set_target_properties(quova-notes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# --- checks under a real X server, and the window memory benchmark
if(QUOVA_TESTS)
  enable_testing()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME gui.smoke
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/smoke.py $<TARGET_FILE:quova-notes>)
  set_tests_properties(gui.smoke PROPERTIES TIMEOUT 180)

  # The shell on its own, driven by a test page through a real web view.
  file(GLOB quova_check_page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/pages/*)
  quova_embed_page_table(quova_check_pages ${CMAKE_SOURCE_DIR}/tests/gui/pages ${quova_check_page_files})
  add_executable(quova_shell_check ${CMAKE_SOURCE_DIR}/tests/gui/shell_check/shell_check.cpp)
  target_link_libraries(quova_shell_check PRIVATE quova_gtk_shell quova_check_pages quova_core)
  quova_test_code(quova_shell_check)
  add_test(NAME gui.shell
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/shell_check.py $<TARGET_FILE:quova_shell_check>)
  set_tests_properties(gui.shell PROPERTIES TIMEOUT 180)

  # An app check run twice, on a screen that nothing composites ("plain") and
  # with xcompmgr ("composited", its script given --compositor); both write
  # their screenshots into test-artifacts/.
  function(quova_gui_check_both_screens name script)
    foreach(mode plain composited)
      set(flag "")
      if(mode STREQUAL "composited")
        set(flag "--compositor")
      endif()
      add_test(NAME gui.${name}.${mode}
               COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/${script}
                       $<TARGET_FILE:quova-notes> ${CMAKE_BINARY_DIR}/test-artifacts ${flag})
      set_tests_properties(gui.${name}.${mode} PROPERTIES TIMEOUT 300)
    endforeach()
  endfunction()

  # Further app checks under X, each declared by a tests/gui/*.cmake beside its script.
  file(GLOB quova_gui_checks CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/*.cmake)
  foreach(check ${quova_gui_checks})
    include(${check})
  endforeach()

  # Each check brings up an X server, a bus and folders of its own, so they run
  # side by side; every one waits on what it checks, never on the clock, and
  # holds on two busy cores. `ctest -L gui` runs just them. A fresh build has
  # no record of how long each took, so a cost makes ctest start these, the
  # longest tests, first instead of last, where they would run on alone.
  get_property(quova_tests DIRECTORY PROPERTY TESTS)
  foreach(test ${quova_tests})
    if(test MATCHES "^gui\\.")
      set_tests_properties(${test} PROPERTIES LABELS gui COST 60)
    endif()
  endforeach()
endif()

if(QUOVA_BENCH)
  # Not a *_bench.cpp of bench/: it needs the desktop, so it is built here.
  add_executable(window_memory ${CMAKE_SOURCE_DIR}/bench/window_memory/window_memory.cpp)
  target_link_libraries(window_memory PRIVATE quova_gtk_shell quova_pages quova_core)
  set_target_properties(window_memory PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # The start-up benchmark's helpers, driven by bench/startup/run.py.
  add_executable(seed_notes ${CMAKE_SOURCE_DIR}/bench/startup/seed_notes.cpp)
  target_link_libraries(seed_notes PRIVATE quova_core)
  add_executable(screen_watch ${CMAKE_SOURCE_DIR}/bench/startup/screen_watch.cpp)
  target_link_libraries(screen_watch PRIVATE PkgConfig::X11)
  set_target_properties(seed_notes screen_watch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # The dashboard benchmark's watch of the real app's window (bench/dashboard/app_run.py).
  add_executable(card_watch ${CMAKE_SOURCE_DIR}/bench/dashboard/card_watch.cpp)
  target_link_libraries(card_watch PRIVATE PkgConfig::X11)
  set_target_properties(card_watch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
