mvl_bench(worldobjects_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorldObjectsBench.cpp DEPS Engine_world datagen)
