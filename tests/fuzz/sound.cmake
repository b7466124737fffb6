mvl_fuzz(fuzz_wave_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaveFileFuzz.cpp DEPS Engine_audio datagen)
mvl_fuzz(fuzz_ogg_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/OggFileFuzz.cpp DEPS Engine_audio datagen RUNS 8000)
