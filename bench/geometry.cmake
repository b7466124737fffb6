mvl_bench(geometry_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeometryBench.cpp DEPS client_app client_protocol)
