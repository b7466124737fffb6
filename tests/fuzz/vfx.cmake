mvl_fuzz(vfx_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/VFXFileFuzz.cpp DEPS Engine_world datagen)
