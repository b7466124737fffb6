mvl_fuzz(smtp_message_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmtpMessageFuzz.cpp DEPS diag RUNS 800)
mvl_fuzz(smtp_reply_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmtpReplyFuzz.cpp DEPS diag RUNS 20000)
mvl_fuzz(crash_report_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/CrashReportFuzz.cpp DEPS platform_crash RUNS 300)
