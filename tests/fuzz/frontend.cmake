mvl_fuzz(frontend_replies_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/FrontEndRepliesFuzz.cpp
         DEPS client_app client_protocol client_frontend datagen RUNS 1500)
mvl_fuzz(saved_login_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/SavedLoginFuzz.cpp DEPS client_frontend datagen RUNS 3000)
