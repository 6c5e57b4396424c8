# The fonts are generated from Debian's font packages at build time into
# `dospc_fontdata`, so no font file is read at run time.
#   DEFAULT_FONT: console-setup-linux's 8 x 8 VGA console fonts
#   stroked fonts: hershey-fonts-data
set(DOSPC_CONSOLE_FONT_DIR /usr/share/consolefonts
    CACHE PATH "Folder of the PSF console fonts (console-setup-linux)")
set(DOSPC_HERSHEY_FONT_DIR /usr/share/hershey-fonts
    CACHE PATH "Folder of the Hershey .jhf fonts (hershey-fonts-data)")

# The first console font is the source; the others fill in characters it lacks.
set(dospc_console_fonts
    ${DOSPC_CONSOLE_FONT_DIR}/Uni2-VGA8.psf.gz
    ${DOSPC_CONSOLE_FONT_DIR}/Uni1-VGA8.psf.gz
    ${DOSPC_CONSOLE_FONT_DIR}/Lat15-VGA8.psf.gz)
# symbol in fontdata.h : table name : Hershey file
set(dospc_stroke_fonts
    kTriplexStrokes:Triplex:${DOSPC_HERSHEY_FONT_DIR}/rowmant.jhf
    kGothicStrokes:Gothic:${DOSPC_HERSHEY_FONT_DIR}/gothgbt.jhf
    kSmallStrokes:Small:${DOSPC_HERSHEY_FONT_DIR}/rowmans.jhf
    kSansSerifStrokes:SansSerif:${DOSPC_HERSHEY_FONT_DIR}/futural.jhf)

set(fontgen_args)
set(fontgen_inputs)
foreach(font IN LISTS dospc_console_fonts)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Console font ${font} is missing (Debian package console-setup-linux)")
  endif()
  list(APPEND fontgen_args --psf ${font})
  list(APPEND fontgen_inputs ${font})
endforeach()
foreach(entry IN LISTS dospc_stroke_fonts)
  string(REGEX REPLACE "^[^:]*:[^:]*:" "" font ${entry})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Hershey font ${font} is missing (Debian package hershey-fonts-data)")
  endif()
  list(APPEND fontgen_args --stroke ${entry})
  list(APPEND fontgen_inputs ${font})
endforeach()

# The generator runs on the build machine (a cross build takes it from a
# native one: cmake/HostTools.cmake).
if(NOT TILEKIT_WEB)
  add_executable(fontgen ${PROJECT_SOURCE_DIR}/tools/fontgen/fontgen.cpp)
  target_link_libraries(fontgen PRIVATE ZLIB::ZLIB)
  target_include_directories(fontgen PRIVATE ${PROJECT_SOURCE_DIR})
endif()

set(fontdata_cpp ${CMAKE_BINARY_DIR}/generated/dospc/fontdata.cpp)
add_custom_command(
  OUTPUT ${fontdata_cpp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/dospc
  COMMAND fontgen --output ${fontdata_cpp} ${fontgen_args}
  DEPENDS fontgen ${fontgen_inputs} ${PROJECT_SOURCE_DIR}/dospc/graphics/fontdata.h
  COMMENT "Generating the font tables"
  VERBATIM)

add_library(dospc_fontdata STATIC ${fontdata_cpp})
target_include_directories(dospc_fontdata PUBLIC ${PROJECT_SOURCE_DIR})
