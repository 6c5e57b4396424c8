# Run by CPack between installing into its staging folder and packing: Debian
# packages hold their man pages and changelog compressed, with no time stamp
# in the compressed file, so a rebuild gives the same bytes.
file(GLOB_RECURSE man_pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1")
set(doc_dir "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc/tilvane")
configure_file("${CMAKE_CURRENT_LIST_DIR}/changelog" "${doc_dir}/changelog" COPYONLY)
foreach(file IN LISTS man_pages ITEMS "${doc_dir}/changelog")
  execute_process(COMMAND gzip -9 -n -f "${file}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()
