mvl_fuzz(webaddress_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/WebAddressFuzz.cpp DEPS gui RUNS 20000)
