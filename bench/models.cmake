mvl_bench(models_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelsBench.cpp DEPS Engine_model)
