mvl_bench(environment_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EnvironmentBench.cpp DEPS Engine_world datagen)
