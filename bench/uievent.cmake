mvl_bench(uievent_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/UIEventBench.cpp DEPS client_frontend datagen)
