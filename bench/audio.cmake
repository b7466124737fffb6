mvl_bench(audio_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioManagerBench.cpp DEPS Engine_audio datagen)
