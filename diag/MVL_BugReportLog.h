#pragma once
#include "diag/Smtp.h"

#include <cstdio>

// An SMTP connection that writes every warning, error and reply of its dialogue to the mail log
// "MVBugLog.txt" in the working folder, one dated line each, between a start and an end line per send.
class CMVL_BugReportLog : public CSmtp {
public:
    CMVL_BugReportLog() = default;
    ~CMVL_BugReportLog() override;

    int32_t OpenLog();                             // 1 when open, 0 when the file cannot be opened
    void CloseLog();
    void WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int OnWarning(int code, const char* reply) override;
    int OnError(int code, const char* reply) override;
    void OnCommandResult(const char* command, int code, const char* reply) override;
    int OnSendProgress(const char* data, int sent, int total) override;

private:
    FILE* m_file = nullptr;
};
