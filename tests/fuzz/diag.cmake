mvl_fuzz(smtp_message_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmtpMessageFuzz.cpp DEPS diag)
mvl_fuzz(smtp_reply_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmtpReplyFuzz.cpp DEPS diag)
