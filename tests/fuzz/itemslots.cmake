mvl_fuzz(item_slots_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ItemSlotsFuzz.cpp DEPS client_world client_app client_protocol client_frontend peer datagen RUNS 3000)
