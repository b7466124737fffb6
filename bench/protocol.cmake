mvl_bench(protocol_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProtocolBench.cpp DEPS client_protocol)
