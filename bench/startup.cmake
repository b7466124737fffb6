mvl_bench(startup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp DEPS client_app client_frontend client_protocol datagen)
