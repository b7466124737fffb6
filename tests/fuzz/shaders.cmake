mvl_fuzz(fuzz_shader_tokens SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShaderTokensFuzz.cpp DEPS shaderasm platform_gfx datagen)
