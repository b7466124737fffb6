mvl_fuzz(engine_events_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineEventsFuzz.cpp DEPS Engine_engine datagen)
