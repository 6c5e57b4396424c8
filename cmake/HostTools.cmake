# A cross build (the web edition) cannot run what it compiles: the generators
# of the font tables, the pointer file, the window's icon, the sample picture and the converter
# that makes the demo set come from a native build of the same tree. Named
# with TILEKIT_HOST_TOOLS, that build is used as it is; left empty, one is
# made inside this build (host-tools/), with nothing but those five targets.
set(TILEKIT_HOST_TOOLS "" CACHE PATH
    "A native build of this tree whose generators a cross build runs (empty: a sub-build)")

set(tilekit_host_tool_paths
    fontgen:fontgen
    cursorgen:toolkit/mouse/cursorgen
    icongen:icongen
    host_make_sample_pcx:examples/make_sample_pcx
    host_slabrix:converter/slabrix)

if(TILEKIT_HOST_TOOLS)
  set(tilekit_host_dir ${TILEKIT_HOST_TOOLS})
else()
  set(tilekit_host_dir ${CMAKE_BINARY_DIR}/host-tools)
  set(byproducts)
  foreach(entry IN LISTS tilekit_host_tool_paths)
    string(REGEX REPLACE "^[^:]*:" "" path ${entry})
    list(APPEND byproducts ${tilekit_host_dir}/${path})
  endforeach()
  include(ExternalProject)
  # The sub-build must not inherit the cross compiler from the environment.
  ExternalProject_Add(host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${tilekit_host_dir}
    CMAKE_COMMAND env -u CC -u CXX -u EMCC_CFLAGS ${CMAKE_COMMAND}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTILEKIT_TESTS=OFF -DTILEKIT_BENCH=OFF
               -DTILEKIT_EXAMPLES=OFF -DTILEKIT_LTO=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target fontgen cursorgen
                  icongen make_sample_pcx slabrix
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${byproducts})
endif()

foreach(entry IN LISTS tilekit_host_tool_paths)
  string(REGEX REPLACE ":.*$" "" name ${entry})
  string(REGEX REPLACE "^[^:]*:" "" path ${entry})
  add_executable(${name} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${tilekit_host_dir}/${path})
  if(TARGET host_tools)
    add_dependencies(${name} host_tools)
  endif()
endforeach()
