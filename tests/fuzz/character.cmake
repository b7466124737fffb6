mvl_fuzz(action_list_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ActionListFuzz.cpp DEPS Engine_character datagen)
mvl_fuzz(character_manager_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/CharacterManagerFuzz.cpp DEPS Engine_character datagen
         RUNS 3000)
