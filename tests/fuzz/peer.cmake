mvl_fuzz(peer_codec_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/PeerCodecFuzz.cpp DEPS peer)
mvl_fuzz(peer_session_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/PeerSessionFuzz.cpp DEPS peer datagen RUNS 10000)
