#pragma once
#include "ScriptedSmtpServer.h"

#include "diag/MVL_BugReportMail.h"
#include "platform/core/SystemInfo.h"

#include <string>
#include <thread>
#include <vector>

// What the mail tests share: the name the client greets with, a server script that takes one whole mail,
// and the statuses a threaded send goes through.
inline std::string HostName() {
    char name[64] = {};
    plat::DWORD size = sizeof name - 1;
    plat::GetComputerNameA(name, &size);
    return name;
}

inline void AcceptWholeMail(ScriptedSmtpServer::Peer& p, int) {
    p.Send("220 ready\r\n");
    for (const char* reply : {"250 hello\r\n", "250 sender ok\r\n", "250 recipient ok\r\n", "354 go on\r\n"}) {
        p.ReadLine();
        p.Send(reply);
    }
    p.ReadMessage();
    p.Send("250 queued\r\n");
    p.ReadLine();
    p.Send("221 bye\r\n");
}

// Each status once, in order, until the send ends (bounded by steps).
inline std::vector<int32_t> StatusesUntilDone(const CMVL_BugReportMail& job) {
    std::vector<int32_t> seen;
    for (long i = 0; i < 400000000; ++i) {
        const int32_t status = job.GetStatus();
        if (seen.empty() || seen.back() != status) seen.push_back(status);
        if (status == CMVL_BugReportMail::kStatusSent || status == CMVL_BugReportMail::kStatusFailed) break;
        std::this_thread::yield();
    }
    return seen;
}
