# The web edition: the viewer and the converter as WebAssembly, and a folder
# of static files (build-web/web/) that any web server can serve.
set(tilekit_programs slabrix tilvane)
include(${PROJECT_SOURCE_DIR}/cmake/About.cmake)
set(TILEKIT_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set_target_properties(tilvane slabrix PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TILEKIT_WEB_DIR}
                                                 SUFFIX .js)

# The viewer yields to the browser inside its polls (-sASYNCIFY) and is made
# afresh for every run the page starts (-sMODULARIZE); the host's page half
# comes before its code.
set(web_host_js ${PROJECT_SOURCE_DIR}/dospc/host/web.js)
target_link_options(tilvane PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE -sEXPORT_NAME=createTilvane -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME -sFORCE_FILESYSTEM
  # ccall brings in the stack helpers the page's key handler uses.
  "-sEXPORTED_RUNTIME_METHODS=[ccall,FS]"
  --pre-js ${web_host_js})
set_property(TARGET tilvane APPEND PROPERTY LINK_DEPENDS ${web_host_js})
# The converter runs headless: the page feeds the set's name as its
# standard input and starts it once per picture.
target_link_options(slabrix PRIVATE
  -sASYNCIFY -sMODULARIZE -sEXPORT_NAME=createSlabrix -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME -sFORCE_FILESYSTEM -sINVOKE_RUN=0
  "-sEXPORTED_RUNTIME_METHODS=[callMain,FS]")

# The page itself, the pointer file, and the demo set: the sample picture
# converted by the native slabrix, as the main job does.
set(web_files)
foreach(file index.html page.js)
  add_custom_command(
    OUTPUT ${TILEKIT_WEB_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file} ${TILEKIT_WEB_DIR}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${file})
  list(APPEND web_files ${TILEKIT_WEB_DIR}/${file})
endforeach()
add_custom_command(
  OUTPUT ${TILEKIT_WEB_DIR}/Larrow.CUR
  COMMAND ${CMAKE_COMMAND} -E copy ${TOOLKIT_ARROW_CURSOR} ${TILEKIT_WEB_DIR}/Larrow.CUR
  DEPENDS ${TOOLKIT_ARROW_CURSOR})
set(demo_work ${CMAKE_BINARY_DIR}/demo-set)
file(MAKE_DIRECTORY ${demo_work})
add_custom_command(
  OUTPUT ${TILEKIT_WEB_DIR}/V01.TIS
  COMMAND ${CMAKE_COMMAND} -E rm -f V01.TIS
  COMMAND host_make_sample_pcx SAMPLE.PCX
  COMMAND sh -c "echo 'Sample tiles' | DOSPC_HEADLESS=1 \"$0\" SAMPLE >/dev/null"
          $<TARGET_FILE:host_slabrix>
  COMMAND ${CMAKE_COMMAND} -E copy V01.TIS ${TILEKIT_WEB_DIR}/V01.TIS
  WORKING_DIRECTORY ${demo_work}
  DEPENDS host_make_sample_pcx host_slabrix
  COMMENT "Making the demo set V01.TIS"
  VERBATIM)
list(APPEND web_files ${TILEKIT_WEB_DIR}/Larrow.CUR ${TILEKIT_WEB_DIR}/V01.TIS)
add_custom_target(web_page ALL DEPENDS ${web_files})

# tisimport's set maker for pictures the browser decodes, loaded at the
# first PNG.
add_executable(setmaker ${PROJECT_SOURCE_DIR}/import/web.cpp)
target_link_libraries(setmaker PRIVATE set_maker)
set_target_properties(setmaker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TILEKIT_WEB_DIR} SUFFIX .js)
target_link_options(setmaker PRIVATE
  -sMODULARIZE -sEXPORT_NAME=createSetMaker -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH
  "-sEXPORTED_FUNCTIONS=[_malloc,_free]" "-sEXPORTED_RUNTIME_METHODS=[ccall]")
