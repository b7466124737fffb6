mvl_fuzz(gui_project_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GUIProjectFuzz.cpp DEPS gui datagen)
mvl_fuzz(gui_list_files_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GUIListFilesFuzz.cpp DEPS gui datagen)
mvl_fuzz(gui_input_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GUIInputFuzz.cpp DEPS gui)
mvl_fuzz(gui_text_layout_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GUITextLayoutFuzz.cpp DEPS gui RUNS 2000)
