mvl_bench(movement_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MovementBench.cpp DEPS client_protocol)
