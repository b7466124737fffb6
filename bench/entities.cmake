mvl_bench(entities_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EntitiesBench.cpp DEPS client_world client_app client_protocol client_frontend)
