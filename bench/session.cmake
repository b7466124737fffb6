mvl_bench(session_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionBench.cpp DEPS client_app client_frontend client_protocol client_world datagen peer)
