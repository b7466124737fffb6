mvl_bench(sound_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundBench.cpp DEPS Engine_audio datagen)
