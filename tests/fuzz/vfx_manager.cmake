mvl_fuzz(vfx_manager_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/VFXManagerFuzz.cpp DEPS Engine_world datagen RUNS 200)
