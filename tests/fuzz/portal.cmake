mvl_fuzz(lightmap_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LightmapFileFuzz.cpp DEPS Engine_scene datagen)
mvl_fuzz(collision_grid_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/CollisionGridFuzz.cpp DEPS Engine_scene datagen RUNS 6000)
mvl_fuzz(portal_cells_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/PortalCellsFuzz.cpp DEPS Engine_scene datagen RUNS 10000)
mvl_fuzz(portal_brushes_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/PortalBrushesFuzz.cpp DEPS Engine_scene datagen RUNS 4000)
