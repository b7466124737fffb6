mvl_fuzz(stage_shader_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/StageShaderFuzz.cpp DEPS renderer)
