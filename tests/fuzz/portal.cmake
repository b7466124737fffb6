mvl_fuzz(lightmap_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LightmapFileFuzz.cpp DEPS Engine_scene datagen)
