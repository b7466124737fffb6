mvl_bench(diag_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DiagBench.cpp DEPS diag client_app)
