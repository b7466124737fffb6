mvl_fuzz(movement_queue_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/MovementQueueFuzz.cpp DEPS client_app)
