mvl_fuzz(fuzz_ui_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/UICommandFuzz.cpp DEPS client_world client_app client_protocol client_frontend peer datagen RUNS 2000)
