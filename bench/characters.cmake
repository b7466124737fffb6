mvl_bench(characters_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/CharactersBench.cpp DEPS Engine_character datagen)
