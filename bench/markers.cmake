mvl_bench(markers_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MarkersBench.cpp DEPS client_world client_app client_protocol client_frontend renderer datagen)
