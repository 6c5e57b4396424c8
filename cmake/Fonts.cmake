# The fonts are generated from Debian's font packages at build time into
# `dospc_fontdata`, so no font file is read at run time.
# (Placeholder until the generator lands: an empty library.)
file(WRITE ${CMAKE_BINARY_DIR}/fontdata_empty.cpp "")
add_library(dospc_fontdata STATIC ${CMAKE_BINARY_DIR}/fontdata_empty.cpp)
