mvl_bench(net_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetBench.cpp DEPS net_loopback)
