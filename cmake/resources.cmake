# Small binary resources of the program (icons/), compiled into quova_core as
# byte arrays. Regenerated when a resource changes.

function(quova_embed_resource target file symbol)
  set(path ${CMAKE_SOURCE_DIR}/${file})
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(READ ${path} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  set(out ${CMAKE_BINARY_DIR}/generated/${symbol}.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT "// Generated from ${file}.
#include <string_view>
namespace quova {
namespace { const char kBytes[${size}] = {${bytes}}; }
std::string_view ${symbol}() { return {kBytes, ${size}}; }
}  // namespace quova
")
  target_sources(${target} PRIVATE ${out})
endfunction()

quova_embed_resource(quova_core icons/tray.png tray_icon_png)
