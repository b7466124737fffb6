// The game servers as a program, for trying the client by hand and for the demo. Serves until its input
// ends or says "quit"; prints one line for everything the client sends. Commands on its input:
//   send <id hex> <class> [payload hex]     a message to the client
//   zonelist <map> <zone>...                a zone list
//   end                                     the zone server ends the connection
// With --session FILE the servers play the session file's script (see tools/peer/SessionFile.h); the other
// options add to it. A file the peer does not understand is refused with its line, and the peer does not start.
#include "tools/peer/Peer.h"
#include "tools/peer/SessionFile.h"

#include "platform/core/Threads.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reached for an unknown option, an option with no value, or a value with the wrong number of
// parts; main then exits with 2.
void Usage()
{
    std::fprintf(stderr,
                 "usage: peer [--address A] [--account NAME:HASH] [--world NAME:ADDRESS:STATUS]\n"
                 "            [--zone-address A] [--zone SCENE,CHARID,MODEL,X,Y,Z,FACING]\n"
                 "            [--impair DROP,DUP,REORDER,DELAY] [--seed N] [--session FILE]\n");
}

// Splits with getline, so "a::b" gives {"a","","b"}, a trailing separator adds no empty last part,
// and an empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char by)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, by))
        parts.push_back(part);
    return parts;
}

// Takes two hex digits per byte, appended to `out`. An odd length is refused. A pair like "0g"
// fails because strtol stops before the second character.
bool Hex(const std::string& text, peer::Bytes& out)
{
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2)
            return false;
        out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

std::string HexOf(const peer::Bytes& bytes)
{
    std::string text;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02x", v);
        text += b;
    }
    return text;
}

// The counters persist between calls, so each call prints only the entries past those already
// printed. A log-in request prints its account name instead of its payload.
void Print(peer::Inbox& inbox, size_t& requests, size_t& datagrams, size_t& messages)
{
    const auto r = inbox.Requests();
    // The log-in's password hash is not printed.
    for (; requests < r.size(); ++requests)
        std::printf("request %s type %u length %u%s %s\n", r[requests].server == peer::Server::Auth ? "auth" : "world",
                    r[requests].type, r[requests].declaredLength, r[requests].complete ? "" : " (incomplete)",
                    r[requests].type == peer::kReqLogin ? peer::DecodeLoginRequest(r[requests].payload).account.c_str()
                                                        : HexOf(r[requests].payload).c_str());
    const auto d = inbox.Datagrams();
    for (; datagrams < d.size(); ++datagrams) {
        const auto& g = d[datagrams];
        std::printf("datagram %s type %u seq %u class %u size %zu%s%s%s\n", g.port == peer::UdpPort::Hello ? "hello" : "zone",
                    g.packet.type, g.packet.seq, g.packet.cls, g.raw.size(),
                    g.status != peer::DecodeStatus::Ok ? " (malformed)" : "", g.foreign ? " (foreign)" : "",
                    g.duplicate ? " (duplicate)" : "");
    }
    const auto m = inbox.Messages();
    for (; messages < m.size(); ++messages)
        std::printf("message 0x%04X class %u length %zu %s\n", m[messages].id, m[messages].cls,
                    m[messages].payload.size(), HexOf(m[messages].payload).c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    peer::PeerConfig config;
    std::vector<peer::Account> accounts;
    std::vector<peer::WorldEntry> worlds;
    std::optional<peer::ZoneData> zone;
    std::string zoneAddress;
    std::string sessionFile;
    peer::ImpairmentRates rates;
    uint32_t seed = 1;
    // Every option consumes the next argument as its value; a last option with nothing after it
    // leads to Usage.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        const std::string value = argv[++i];
        // --zone and --impair split on commas, the others on colons. An option that uses its value
        // whole, such as --address, ignores the parts.
        const auto parts = Split(value, arg == "--zone" || arg == "--impair" ? ',' : ':');
        if (arg == "--address") {
            config.address = value;
        } else if (arg == "--account" && parts.size() == 2) {
            // Accounts given on the command line answer with kReplyLoggedIn and an empty last
            // field.
            accounts.push_back({parts[0], parts[1], peer::kReplyLoggedIn, ""});
        } else if (arg == "--world" && parts.size() == 3) {
            worlds.push_back({parts[0], parts[1], static_cast<uint16_t>(std::atoi(parts[2].c_str()))});
        } else if (arg == "--zone-address") {
            zoneAddress = value;
        } else if (arg == "--session") {
            sessionFile = value;
        } else if (arg == "--zone" && parts.size() == 7) {
            // The seven parts are parsed with strtoul and strtof, so a part that is not a number
            // becomes 0.
            zone.emplace();
            zone->scene = static_cast<uint32_t>(std::strtoul(parts[0].c_str(), nullptr, 10));
            zone->characterId = static_cast<uint32_t>(std::strtoul(parts[1].c_str(), nullptr, 10));
            zone->model = static_cast<uint32_t>(std::strtoul(parts[2].c_str(), nullptr, 10));
            zone->x = std::strtof(parts[3].c_str(), nullptr);
            zone->y = std::strtof(parts[4].c_str(), nullptr);
            zone->z = std::strtof(parts[5].c_str(), nullptr);
            zone->facing = std::strtof(parts[6].c_str(), nullptr);
        } else if (arg == "--impair" && parts.size() == 4) {
            rates.drop = std::atof(parts[0].c_str());
            rates.duplicate = std::atof(parts[1].c_str());
            rates.reorder = std::atof(parts[2].c_str());
            rates.delay = std::atof(parts[3].c_str());
        } else if (arg == "--seed") {
            seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        } else {
            Usage();
            return 2;
        }
    }

    // Every thread leaves SIGINT and SIGTERM to the main thread, which waits for them; "quit" raises one.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask is blocked before any thread is created, so the printer and command threads inherit
    // it and the signals reach only the sigwait below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    peer::Peer server(config);
    // The session is applied first; the command-line options are then added on top of it.
    if (!sessionFile.empty()) {
        peer::Session session;
        std::string error;
        if (!peer::LoadSessionFile(sessionFile, session, error)) {
            std::fprintf(stderr, "peer: %s: %s\n", sessionFile.c_str(), error.c_str());
            return 2;
        }
        peer::ApplySession(server, session);
    }
    for (const auto& a : accounts)
        server.AddAccount(a);
    // With a session, worlds and zone info are set only when options gave them, so the session's
    // own values stay. Without a session, they are always set: an empty list, and a default
    // ZoneData at --address unless --zone-address is given.
    if (!worlds.empty() || sessionFile.empty())
        server.SetWorlds(worlds);
    if (zone || sessionFile.empty())
        server.SetZoneInfo(zone.value_or(peer::ZoneData{}), zoneAddress.empty() ? config.address : zoneAddress);
    server.SetImpairment(peer::Direction::ToClient, rates, seed);
    // The two directions get separate seeds, seed and seed+1.
    server.SetImpairment(peer::Direction::FromClient, rates, seed + 1);
    if (!server.Start()) {
        std::fprintf(stderr, "peer: %s\n", server.LastError().c_str());
        return 1;
    }
    std::printf("serving on %s\n", config.address.c_str());
    std::fflush(stdout);

    std::atomic<bool> done{false};
    // Polls every 20 ms; the last Print after `done` catches entries that arrived since the last
    // poll.
    std::thread printer([&] {
        size_t requests = 0, datagrams = 0, messages = 0;
        while (!done) {
            plat::Sleep(20);
            Print(server.Received(), requests, datagrams, messages);
        }
        Print(server.Received(), requests, datagrams, messages);
    });

    // Commands come from standard input; without one (a script starts the peer in the background) the peer
    // serves until it is interrupted or terminated.
    std::thread commands([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "quit") {
                // SIGTERM is blocked in every thread, so it wakes the sigwait in main.
                kill(getpid(), SIGTERM);
                return;
            }
            const auto words = Split(line, ' ');
            if (words.empty())
                continue;
            if (words[0] == "send" && (words.size() == 3 || words.size() == 4)) {
                peer::Bytes payload;
                if (words.size() == 4 && !Hex(words[3], payload)) {
                    std::printf("bad payload\n");
                    continue;
                }
                // The id is read as hex and the class as decimal, with non-numbers giving 0; Send
                // returns 0 when the message is queued.
                const auto id = static_cast<uint16_t>(std::strtoul(words[1].c_str(), nullptr, 16));
                const auto cls = static_cast<uint8_t>(std::atoi(words[2].c_str()));
                std::printf(server.Send(id, payload, cls) == 0 ? "queued\n" : "refused\n");
            } else if (words[0] == "zonelist" && words.size() >= 2) {
                std::vector<uint32_t> zones;
                for (size_t i = 2; i < words.size(); ++i)
                    zones.push_back(static_cast<uint32_t>(std::strtoul(words[i].c_str(), nullptr, 10)));
                server.SendZoneList(static_cast<uint32_t>(std::strtoul(words[1].c_str(), nullptr, 10)), zones);
            } else if (words[0] == "end") {
                server.SendPacket(peer::kPktLeave, {}, peer::kQuick);
            } else {
                std::printf("commands: send <id hex> <class> [payload hex] | zonelist <map> <zone>... | end | quit\n");
            }
            std::fflush(stdout);
        }
    });
    // Detached because getline can block forever on open input; the process ends from main
    // regardless.
    commands.detach();
    int signal = 0;
    // After either signal, the printer is stopped and joined before the server stops.
    sigwait(&stopSignals, &signal);

    done = true;
    printer.join();
    server.Stop();
    return 0;
}
