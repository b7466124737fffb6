mvl_fuzz(scene_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneFileFuzz.cpp DEPS Engine_scene datagen RUNS 4000)
