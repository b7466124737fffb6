mvl_fuzz(engine_settings_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineSettingsFuzz.cpp DEPS Engine_engine datagen RUNS 200)
