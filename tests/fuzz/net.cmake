mvl_fuzz(fuzz_net_datagram SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetDatagramFuzz.cpp DEPS net_loopback RUNS 4000)
mvl_fuzz(fuzz_net_tcp_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetTcpReplyFuzz.cpp DEPS net_loopback RUNS 2000)
