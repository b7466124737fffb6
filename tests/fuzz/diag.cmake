mvl_fuzz(smtp_message_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmtpMessageFuzz.cpp DEPS diag)
