mvl_fuzz(engine_decal_events_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/DecalEventsFuzz.cpp DEPS Engine_engine)
