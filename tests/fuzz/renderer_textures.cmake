mvl_fuzz(user_shader_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserShaderFuzz.cpp DEPS renderer datagen RUNS 20000)
mvl_fuzz(tex_script_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/TexScriptFuzz.cpp DEPS renderer datagen RUNS 20000)
mvl_fuzz(font_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/FontFileFuzz.cpp DEPS renderer datagen RUNS 12000)
