mvl_fuzz(modellibrary_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelLibraryFuzz.cpp DEPS Engine_world datagen RUNS 3000)
