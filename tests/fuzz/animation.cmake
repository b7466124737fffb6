mvl_fuzz(animfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimFileFuzz.cpp DEPS Engine_model datagen RUNS 3000)
mvl_fuzz(animlist_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimListFuzz.cpp DEPS Engine_model datagen RUNS 3000)
mvl_fuzz(animdata_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimDataFuzz.cpp DEPS Engine_model datagen RUNS 3000)
mvl_fuzz(pathfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/PathFileFuzz.cpp DEPS Engine_model datagen RUNS 12000)
