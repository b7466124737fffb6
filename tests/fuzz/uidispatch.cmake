mvl_fuzz(uidispatch_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/UIDispatchFuzz.cpp DEPS client_frontend client_protocol datagen RUNS 800)
