mvl_fuzz(gui_mask_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GUIMaskFuzz.cpp DEPS gui datagen)
mvl_fuzz(code_page_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/CodePageFuzz.cpp DEPS platform_text)
mvl_fuzz(text_table_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextTableFuzz.cpp DEPS client_frontend)
mvl_fuzz(text_draw_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextDrawFuzz.cpp DEPS platform_text)
