mvl_fuzz(uievent_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/UIEventFuzz.cpp DEPS client_frontend datagen RUNS 800)
