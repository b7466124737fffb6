mvl_fuzz(login_texts_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoginTextsFuzz.cpp DEPS client_app)
