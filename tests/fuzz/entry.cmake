mvl_fuzz(command_line_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineFuzz.cpp DEPS client_app)
