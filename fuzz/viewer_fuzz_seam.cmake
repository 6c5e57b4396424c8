# The seam through which viewer_fuzz watches the viewer, linked into that
# target (and its replay) only: the linker sends the calls of these
# functions from other object files to viewer_fuzz.cpp's __wrap_ versions,
# which call the program's own as __real_. The names are the functions'
# mangled names; a changed signature fails the link.
function(viewer_fuzz_seam target)
  foreach(symbol
      _ZN7toolkit10SelectFileEPKcS1_ssPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_S1_hhhhhPNS_8FileListEPsSB_
      _ZN7toolkit16OpenFileListViewEssPNS_4MenuEPNS_8FileListEPKcS5_hsPNS_4RectEPNS_9ScrollBarE
      _ZN7toolkit13DrawKeyLegendEPKNS_4RectEPNS_4MenuEhhh
      _ZN7tilvane13DrawTileSheetEv
      _ZN7tilvane8PickTileEv)
    target_link_options(${target} PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endfunction()
