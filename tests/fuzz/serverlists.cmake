mvl_fuzz(server_lists_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerListsFuzz.cpp DEPS client_app client_protocol client_frontend)
