mvl_fuzz(foglist_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/FogListFuzz.cpp DEPS Engine_world datagen RUNS 10000)
