mvl_fuzz(clientdata_motd_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/MotdCacheFuzz.cpp DEPS client_app datagen RUNS 2000)
mvl_fuzz(clientdata_userfiles_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserFilesFuzz.cpp DEPS client_app datagen RUNS 2000)
mvl_fuzz(clientdata_tables_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/EntityTablesFuzz.cpp DEPS client_app datagen RUNS 2000)
mvl_fuzz(clientdata_ini_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClientDataIniFuzz.cpp DEPS client_app datagen RUNS 400)
