mvl_fuzz(engine_input_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineInputFuzz.cpp DEPS Engine_engine RUNS 4000)
