mvl_bench(textures_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TexturesBench.cpp DEPS renderer)
