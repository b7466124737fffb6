mvl_fuzz(fuzz_profile SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileFuzz.cpp DEPS platform_core datagen)
