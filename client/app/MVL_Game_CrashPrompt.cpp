/*
 * Puts up the crash prompt in a separate run of the program. Once EnableCrashPrompt has set the
 * process-wide flag, ShowCrashPrompt starts the image again with the prompt option. RunCrashPrompt
 * runs in that second run: it rewrites the report with its stack named, then asks the user, and on
 * a yes mails the report and both log files using the bug-report settings. Every path of
 * RunCrashPrompt returns 1, whatever the answer or the send result.
 */
#include "client/app/MVL_Game.h"

#include "platform/core/DebugOutput.h"
#include "platform/crash/CrashHandler.h"
#include "platform/crash/CrashStack.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kCrashPromptOption = "--crash-prompt";
constexpr const char* kCrashQuestion = "An error has been detected!\nDo you want a bug report to be sent for debugging?";
constexpr const char* kCrashSender = "Morvalen Client";
constexpr const char* kCrashSubject = "ExceptionTermination";
constexpr const char* kCrashBody[] = {"===", "Crash auto-send activated", "This is an automated client-crash event message",
                                      "==="};
constexpr const char* kLogFiles[] = {"ZPHLog.txt", "ZPHEngineLog.txt"};

// Off by default, so a program that never calls EnableCrashPrompt skips the prompt; it is atomic
// because the fault path reads it.
std::atomic<bool> g_crashPromptEnabled{false};

// The report with its stack named in this image, written back over the one the crash wrote. A report that
// cannot be read back as the handler writes it is mailed as it is.
void NameReportStack(const char* reportName) {
    std::ifstream in(reportName, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    plat::CrashReportText report;
    if (!plat::ReadCrashReport(text.str(), report)) return;
    const std::string named = plat::NameCrashStack(report);
    // Opening with "wb" truncates the old report; if the file cannot be opened, the original
    // report stays as it was.
    if (std::FILE* out = std::fopen(reportName, "wb")) {
        std::fwrite(named.data(), 1, named.size(), out);
        std::fclose(out);
    }
}

} // namespace

void CMVL_Game::EnableCrashPrompt() { g_crashPromptEnabled = true; }

const char* CMVL_Game::CrashPromptOption() { return kCrashPromptOption; }

void CMVL_Game::ShowCrashPrompt() {
    // A program that cannot run the prompt (a test program) lets the fault go on to end it.
    if (!g_crashPromptEnabled) return;
    plat::ExecCrashImage(kCrashPromptOption);
}

int32_t CMVL_Game::RunCrashPrompt(const char* reportName, CMVL_BugReportMail& mail) {
    NameReportStack(reportName);
    // The second button is the default, so a stray Enter declines the report.
    const int answer = plat::MessageBoxA(nullptr, kCrashQuestion, "ERROR",
                                         plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_DEFBUTTON2);
    if (answer != plat::IDYES) return 1;

    CMVL_Data data;
    data.LoadBugReportSettings();
    const MVL_BugReportSettings& settings = data.m_bugReport;
    // The alternate SMTP server wins when it is set; otherwise the first listed server is used.
    mail.SetServer(!settings.altSmtp.empty() ? settings.altSmtp.c_str() : settings.servers.front().c_str());
    // With the user's own address set, the mail goes from it with no extra sender name; otherwise
    // it goes from the configured sendFrom address under the client's sender name.
    const bool ownAddress = !settings.email.empty();
    mail.SetAddresses(ownAddress ? settings.email.c_str() : settings.sendFrom.c_str(), settings.sendTo.c_str(),
                      kCrashSubject);
    if (!ownAddress) mail.SetSenderName(kCrashSender);
    for (const char* line : kCrashBody) mail.AppendBodyLine(line, 1);
    for (const char* log : kLogFiles) mail.AddAttachment(log);
    mail.AddAttachment(reportName);
    // Only a result of 1 counts as sent; any other value shows the manual-send message naming the
    // three files.
    if (mail.Send(0) == 1) {
        plat::MessageBoxA(nullptr, "Sending OK!", "Done", plat::MB_OK);
    } else {
        const std::string failure = std::string("Failed to send!\nPlease manually send us a copy of ZPHEngineLog.txt, "
                                                "ZPHLog.txt and ") + reportName + " for debugging!";
        plat::MessageBoxA(nullptr, failure.c_str(), "ERROR", plat::MB_OK);
    }
    // Reached on both send outcomes; a No answer returns earlier and never touches the mail
    // object.
    mail.Reset();
    return 1;
}
