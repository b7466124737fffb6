mvl_bench(text_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextDrawBench.cpp DEPS platform_text client_frontend)
