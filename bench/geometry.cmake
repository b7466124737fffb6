mvl_bench(geometry_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeometryBench.cpp DEPS client_app client_protocol)
# The bare loops stay scalar, as the game's routines are. Vectorised, GCC divides two points at a time in
# registers whose other two lanes hold leftovers; the bare projection then ran four times slower in about
# half the processes (never with address randomisation off, all of it in the divisions): the leftovers are
# then values that make the division slow, which is a fault of the measurement, not a cost of the work.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/GeometryBench.cpp PROPERTIES COMPILE_OPTIONS -fno-tree-vectorize)
