mvl_fuzz(uievent_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/UIEventFuzz.cpp DEPS client_frontend client_protocol datagen RUNS 800)
