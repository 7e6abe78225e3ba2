# How the build keeps its time down; see each part.

# Unity builds: most of a file's compile time goes to the headers it shares with
# its neighbours (nlohmann/json above all, GTK and WebKit in the shell) and to
# the templates they instantiate again in every file. Compiled as one unit per
# folder, each is read and instantiated once per folder instead of once per file.
# Names private to a file (anonymous namespaces) must then differ across the
# files of its folder; QUOVA_UNITY_BUILD=OFF compiles file by file.
option(QUOVA_UNITY_BUILD "Compile each folder of a library, and each test program, as one unit" ON)

# Makes `target` a unity build with one unit per source folder.
function(quova_unity_by_folder target)
  if(NOT QUOVA_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    # Generated sources (under the build folder) stay units of their own.
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${folder}" NORMALIZE generated)
    if(generated)
      continue()
    endif()
    file(RELATIVE_PATH group ${CMAKE_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${group}" group)
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Makes `target` (a test program) one unit.
function(quova_unity_whole target)
  if(QUOVA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
endfunction()

# Test code (test programs, their helpers, the dev host and the GUI check
# programs) is compiled for debugging: -Og instead of RelWithDebInfo's -O2
# takes half the compile time, and a failing test steps through as written. The
# code under test keeps the product's flags.
function(quova_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
endfunction()
