mvl_bench(engine_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineBench.cpp DEPS Engine_engine datagen)
