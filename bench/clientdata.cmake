mvl_bench(clientdata_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClientDataBench.cpp DEPS client_app datagen)
