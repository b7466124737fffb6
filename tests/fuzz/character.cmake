mvl_fuzz(action_list_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ActionListFuzz.cpp DEPS Engine_character datagen)
