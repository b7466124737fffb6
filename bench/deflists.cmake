mvl_bench(deflists_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DefListsBench.cpp DEPS Engine_core datagen)
