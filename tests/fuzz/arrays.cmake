mvl_fuzz(arrays_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArraysFuzz.cpp DEPS Engine_model)
