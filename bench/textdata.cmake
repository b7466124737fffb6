mvl_bench(textdata_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextDataBench.cpp DEPS Engine_core)
