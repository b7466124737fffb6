mvl_fuzz(fileindex_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileIndexFuzz.cpp DEPS Engine_core datagen RUNS 10000)
mvl_fuzz(deflist_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/DefinitionListFuzz.cpp DEPS Engine_core datagen RUNS 10000)
