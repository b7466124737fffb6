mvl_bench(chatfilter_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChatFilterBench.cpp DEPS client_world datagen)
