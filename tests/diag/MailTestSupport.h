#pragma once
#include "ScriptedSmtpServer.h"

#include "diag/MVL_BugReportMail.h"
#include "platform/core/SystemInfo.h"

#include <chrono>
#include <future>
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

// The sender is answered only once the hold is released (bounded): until then the client stays connected
// and greeted.
inline void AcceptHeldMail(ScriptedSmtpServer::Peer& p, const std::shared_future<void>* hold) {
    p.Send("220 ready\r\n");
    p.ReadLine();
    p.Send("250 hello\r\n");
    p.ReadLine();
    if (hold) hold->wait_for(std::chrono::seconds(10));
    p.Send("250 sender ok\r\n");
    for (const char* reply : {"250 recipient ok\r\n", "354 go on\r\n"}) {
        p.ReadLine();
        p.Send(reply);
    }
    p.ReadMessage();
    p.Send("250 queued\r\n");
    p.ReadLine();
    p.Send("221 bye\r\n");
}

inline void AcceptWholeMail(ScriptedSmtpServer::Peer& p, int) { AcceptHeldMail(p, nullptr); }

// Each status once, in order, until the send ends (bounded by steps). A server holding the mail is released
// once the job is seen connected, so that passing status cannot be missed.
inline std::vector<int32_t> StatusesUntilDone(const CMVL_BugReportMail& job, std::promise<void>* connected = nullptr) {
    std::vector<int32_t> seen;
    for (long i = 0; i < 400000000; ++i) {
        const int32_t status = job.GetStatus();
        if (seen.empty() || seen.back() != status) seen.push_back(status);
        if (status == CMVL_BugReportMail::kStatusConnected && connected) {
            connected->set_value();
            connected = nullptr;
        }
        if (status == CMVL_BugReportMail::kStatusSent || status == CMVL_BugReportMail::kStatusFailed) break;
        std::this_thread::yield();
    }
    return seen;
}
