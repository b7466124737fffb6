mvl_fuzz(loading_screen_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoadingScreenFuzz.cpp DEPS client_world client_app RUNS 5000)
