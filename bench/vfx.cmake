mvl_bench(vfx_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/VFXBench.cpp DEPS Engine_world datagen)
