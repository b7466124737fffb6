mvl_fuzz(gui_project_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GUIProjectFuzz.cpp DEPS gui datagen)
