mvl_fuzz(usage_history_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/UsageHistoryFuzz.cpp DEPS Engine_core datagen RUNS 1200)
