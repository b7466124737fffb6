mvl_bench(animation_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimationBench.cpp DEPS Engine_model datagen)
