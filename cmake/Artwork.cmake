# The editor's built-in artwork (knob, menu marks, fonts, keys, lamps): drawn at build time by
# tool_make_artwork from the DejaVu fonts with FreeType and compiled into the common library,
# beside the bitmap code that reads it, as a resource table, so nothing is loaded from disk at
# run time.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_path(TESSARAN_DEJAVU_DIR DejaVuSansCondensed.ttf
  PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu REQUIRED)

add_executable(tool_make_artwork ${CMAKE_SOURCE_DIR}/tools/artwork/make_artwork.cpp
  ${CMAKE_SOURCE_DIR}/common/gfx/GLFont.cpp)
target_include_directories(tool_make_artwork PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tool_make_artwork PRIVATE PkgConfig::FREETYPE tessaran_platform)

set(TESSARAN_ARTWORK_SOURCE ${CMAKE_BINARY_DIR}/generated/BitmapResources.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${TESSARAN_ARTWORK_SOURCE}
  COMMAND tool_make_artwork ${TESSARAN_DEJAVU_DIR} ${TESSARAN_ARTWORK_SOURCE}
  DEPENDS tool_make_artwork
  COMMENT "Drawing the editor's artwork"
  VERBATIM)
target_sources(tessaran_common PRIVATE ${TESSARAN_ARTWORK_SOURCE})
