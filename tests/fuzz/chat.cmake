mvl_fuzz(chat_files_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChatFilesFuzz.cpp DEPS client_world datagen RUNS 1000)
mvl_fuzz(chat_commands_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChatCommandsFuzz.cpp DEPS client_world client_app client_protocol peer RUNS 5000)
