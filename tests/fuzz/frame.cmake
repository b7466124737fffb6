mvl_fuzz(game_update_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameUpdateFuzz.cpp DEPS client_app client_protocol client_frontend datagen)
