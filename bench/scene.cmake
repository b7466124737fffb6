mvl_bench(scene_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneBench.cpp DEPS Engine_scene)
