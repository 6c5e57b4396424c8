# The version the programs report (--version), from the project's version.
configure_file(${PROJECT_SOURCE_DIR}/cmake/version.h.in
               ${CMAKE_BINARY_DIR}/generated/tilekit/version.h @ONLY)
add_library(tilekit_about INTERFACE)
target_include_directories(tilekit_about INTERFACE ${CMAKE_BINARY_DIR}/generated
                                                   ${PROJECT_SOURCE_DIR})
foreach(program IN LISTS tilekit_programs)
  target_link_libraries(${program} PRIVATE tilekit_about)
endforeach()
