mvl_fuzz(vfx_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/VFXFileFuzz.cpp DEPS Engine_world datagen)
# Over a real offscreen device.
mvl_fuzz(vfx_load_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/VFXLoadFuzz.cpp DEPS Engine_world datagen RUNS 600)
if(TEST vfx_load_fuzz)
  set_tests_properties(vfx_load_fuzz PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
endif()
