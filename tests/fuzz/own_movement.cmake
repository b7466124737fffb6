mvl_fuzz(fuzz_own_movement_messages SOURCES ${CMAKE_CURRENT_LIST_DIR}/OwnMovementMessagesFuzz.cpp DEPS client_protocol RUNS 20000)
