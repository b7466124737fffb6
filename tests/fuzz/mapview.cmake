mvl_fuzz(map_view_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/MapViewFuzz.cpp DEPS client_world client_app renderer datagen RUNS 3000)
