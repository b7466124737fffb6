mvl_bench(renderer_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/RendererBench.cpp DEPS renderer datagen)
