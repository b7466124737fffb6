mvl_fuzz(tokenizer_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/TokenizerFuzz.cpp DEPS Engine_core datagen)
