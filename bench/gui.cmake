mvl_bench(gui_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GUIBench.cpp DEPS gui)
