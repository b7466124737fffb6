mvl_fuzz(modelfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelFileFuzz.cpp DEPS Engine_model datagen RUNS 2000)
mvl_fuzz(modelcache_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelCacheFuzz.cpp DEPS Engine_model datagen RUNS 1500)
