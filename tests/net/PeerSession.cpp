/*
 * Runs the client driver against the peer game servers on the session's address and takes it from
 * log-in to the zone. The constructor starts the servers before it initialises comms. The
 * destructor stops comms first and the servers after. InstallWorld must run before LogInToZone,
 * because the log-in uses the account, world and zone that InstallWorld adds. EnterZone runs the
 * two in that order.
 */
#include "PeerSession.h"

using namespace plat;

PeerSession::PeerSession(int subnet, bool drivenClock, CComms* external) : ClientDriver(subnet, external)
{
    // Without a driven clock the member stays null, so Advance does nothing and the session runs
    // on real time.
    if (drivenClock)
        clock = std::make_unique<DrivenClock>(1000);
    peer::PeerConfig config;
    config.address = ip;
    servers = std::make_unique<peer::Peer>(config);
    servers->Start();
    comms.SetLocalPorts(20000);
    comms.SetLocalAddress(ip.c_str());
    comms.Init(window);
}

PeerSession::~PeerSession()
{
    comms.Stop();
    servers->Stop();
    servers.reset();
}

void PeerSession::Advance(uint32_t ms)
{
    if (clock)
        clock->Advance(ms);
}

void PeerSession::InstallWorld()
{
    peer::Account account;
    account.name = "hero";
    account.passwordHash = "0123456789abcdef0123456789abcdef";
    servers->AddAccount(account);
    servers->SetWorlds({{"Amber", ip, 1}});
    peer::ZoneData zone;
    zone.scene = 7;
    zone.characterId = 0x1234;
    zone.x = 1.5f;
    servers->SetZoneInfo(zone, ip);
}

bool PeerSession::EnterZone()
{
    InstallWorld();
    return LogInToZone();
}

bool PeerSession::LogInToZone()
{
    // Each stage waits at most kEnterBound for its event. A failed log-in call or a missed event
    // returns false at once, so later stages never run.
    if (comms.Login(ip.c_str(), "hero", "0123456789abcdef0123456789abcdef") != 0 || !WaitEvent(netid::LOGGED_IN, kEnterBound))
        return false;
    comms.GetWorld(3, nullptr);
    if (!WaitEvent(netid::WORLD_LIST, kEnterBound))
        return false;
    comms.SelectWorld(1);
    if (!WaitEvent(netid::WORLD_ACCEPTED, kEnterBound))
        return false;
    comms.RequestZone(0);
    return WaitEvent(netid::OK_TO_PLAY, kEnterBound);
}
