mvl_fuzz(peer_codec_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/PeerCodecFuzz.cpp DEPS peer)
