mvl_fuzz(gui_mask_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GUIMaskFuzz.cpp DEPS gui)
