mvl_fuzz(stage_shader_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/StageShaderFuzz.cpp DEPS renderer datagen RUNS 4000)
