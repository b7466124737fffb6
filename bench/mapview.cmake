mvl_bench(mapview_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MapViewBench.cpp DEPS client_world client_app client_protocol client_frontend renderer datagen)
