# Installing the four programs like any Linux program, the Debian package,
# the version they report, and the main job's own target.

# ---- The version: one place, the project's version ---------------------------
set(tilekit_programs slabrix tilvane tisexport tisimport)
include(${PROJECT_SOURCE_DIR}/cmake/About.cmake)

# ---- Made at build time: man pages and the icon ------------------------------
set(TILEKIT_MAN_PAGES)
foreach(page slabrix tilvane tisexport tisimport)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  list(APPEND TILEKIT_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.1)
endforeach()

add_executable(icongen ${PROJECT_SOURCE_DIR}/tools/icongen/icongen.cpp)
target_link_libraries(icongen PRIVATE PNG::PNG)
# Every size a desktop may ask for, so that none is shrunk from another: whole
# multiples of the 16 px drawing, and 24 px from a drawing of its own.
set(TILEKIT_ICON_SIZES 16 24 32 48 64 128 256)
set(icon_files)
foreach(size IN LISTS TILEKIT_ICON_SIZES)
  set(icon ${CMAKE_BINARY_DIR}/desktop/${size}x${size}/tilvane.png)
  if(size EQUAL 24)
    set(art ${PROJECT_SOURCE_DIR}/desktop/tilvane-icon-24.txt)
  else()
    set(art ${PROJECT_SOURCE_DIR}/desktop/tilvane-icon.txt)
  endif()
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop/${size}x${size}
    COMMAND icongen ${art} ${size} ${icon}
    DEPENDS icongen ${art}
    COMMENT "Making the ${size} px icon")
  list(APPEND icon_files ${icon})
endforeach()
add_custom_target(tilvane_icons ALL DEPENDS ${icon_files})

# ---- Install rules ----------------------------------------------------------
include(GNUInstallDirs)
install(TARGETS ${tilekit_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The viewer finds the arrow from its own folder, so the two stay apart by
# this one relative path wherever the prefix is moved.
install(FILES ${TOOLKIT_ARROW_CURSOR} DESTINATION ${CMAKE_INSTALL_DATADIR}/tilvane)
install(FILES ${TILEKIT_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/NOTICE
              ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tilvane)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/tilvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/tilvane.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/tilvane.thumbnailer
        DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
foreach(size IN LISTS TILEKIT_ICON_SIZES)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/${size}x${size}/tilvane.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# ---- The Debian package: cpack -G DEB --------------------------------------
set(CPACK_PACKAGE_NAME tilvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The tilvane developers")
set(CPACK_PACKAGE_CONTACT "The tilvane developers <tilvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and converter for 16-colour tile sets")
set(CPACK_PACKAGE_DESCRIPTION
    "Four programs for the tile sets of a 16-colour tile game, first written
for MS-DOS and carried to Linux. slabrix converts a 640 x 480 16-colour PCX
picture into a tile set; tilvane is a mouse-driven viewer that lists the sets
of a folder with their names and shows a set's tiles in its own colours, with
a magnifier; tisexport turns a set back into a PNG or PCX picture, and makes
the thumbnails file managers show; tisimport makes a set from a PNG or PCX
picture drawn in any editor, in one command. The converter and the viewer
run on a small emulated PC with a VGA screen, shown in an SDL2 window, or
headless with scripted input.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Libraries opened with dlopen, which dpkg-shlibdeps cannot see: SDL2 for
# the window, Xlib and Wayland's client library to ask whether the display is
# there (and, on Wayland, has an input seat), libpng and zlib for pictures and
# screenshots.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libx11-6, libwayland-client0, libpng16-16, zlib1g")
# Man pages and the changelog are compressed in the package only.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/compress.cmake)
include(CPack)

# ---- The main job builds only what it runs ---------------------------------
set(main_job_targets ${tilekit_programs} larrow_cursor graphics_demo make_sample_pcx display_answers)
add_custom_target(main_job DEPENDS ${main_job_targets})
