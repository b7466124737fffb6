mvl_bench(landscape_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LandscapeBench.cpp DEPS Engine_scene datagen)
