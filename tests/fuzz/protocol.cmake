mvl_fuzz(fuzz_protocol_dispatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProtocolDispatchFuzz.cpp DEPS client_protocol RUNS 20000)
mvl_fuzz(fuzz_peer_requests SOURCES ${CMAKE_CURRENT_LIST_DIR}/PeerRequestFuzz.cpp DEPS peer RUNS 20000)
mvl_fuzz(fuzz_social_messages SOURCES ${CMAKE_CURRENT_LIST_DIR}/SocialMessagesFuzz.cpp DEPS client_protocol RUNS 20000)
mvl_fuzz(fuzz_entity_combat_messages SOURCES ${CMAKE_CURRENT_LIST_DIR}/EntityCombatFuzz.cpp DEPS client_protocol RUNS 20000)
