# The web edition: the viewer and the converter as WebAssembly, and a folder
# of static files (build-web/web/) that any web server can serve.
set(tilekit_programs slabrix tilvane)
include(${PROJECT_SOURCE_DIR}/cmake/About.cmake)
set(TILEKIT_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set_target_properties(tilvane slabrix PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TILEKIT_WEB_DIR}
                                                 SUFFIX .js)
