mvl_fuzz(terrain_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerrainFileFuzz.cpp DEPS Engine_scene datagen RUNS 3000)
mvl_fuzz(terrain_textures_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerrainTexturesFuzz.cpp DEPS Engine_scene datagen RUNS 6000)
mvl_fuzz(terrain_chunk_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerrainChunkFuzz.cpp DEPS Engine_scene datagen RUNS 600)
