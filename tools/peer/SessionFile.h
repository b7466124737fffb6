#pragma once
#include "tools/peer/Peer.h"
#include "tools/peer/SessionRules.h"

#include <optional>
#include <string>
#include <vector>

// A session file: the servers' whole script for one play of the client, as text. One statement a line;
// '#' begins a comment line. Words are separated by blanks; a text is in double quotes (\" and \\ inside).
// Numbers are decimal or 0x hexadecimal, a float field takes a decimal with a point.
//
//   account NAME HASH                       a log-in the authentication server accepts
//   world NAME ADDRESS STATUS               an entry of the world list
//   character "NAME" [appearance=N] [pose=N] [hands=N] [info1=N] [info2=N] [info3=N]
//                                            a character of the account's lobby, with its three info words
//   template NUMBER text=ID attributes=A,B,C,D,E          a creation template and its option text
//   chargen [max=N] [created=ID] [refused=ID]             the lobby's answers to a new character
//   zone SCENE CHARACTER MODEL X Y Z FACING [address=A]   the zone the world server names
//   motd "LINE"                              a line of the message of the day
//   name ID "NAME"                           a character's name, for REQ_CHAR_NAME
//   guild ID "NAME"                          a guild's name, for REQ_GUILD_NAME
//   party ID [ID ...]                        the own party's members (at most 10), for REQ_PARTY_LIST
//   state NAME NUMBER                        a state of the play and its number at the start
//   on REQUEST [FIELD=VALUE ...] [if STATE=NUMBER ...]    a rule: a zone request (and the state) ...
//     reply MESSAGE [delay=MS] [size=N] [class=N] [FIELD=VALUE ...]   ... answered with a message,
//     set STATE=NUMBER | STATE+=NUMBER | STATE-=NUMBER                   ... changing the state,
//     end [delay=MS]                                                     ... or ending the zone connection.
//
// Conditions compare with =, !=, <, >, <= or >=. A reply's VALUE is a number, a "text", $FIELD (the
// request's field) or @STATE. The zone server's leave packet from the client is the request LEAVE_WORLD.
// A statement naming a message, request, field or state that the peer's tables (or the file) do not have
// refuses the whole file, naming the line.
namespace peer {

struct Session {
    std::vector<Account> accounts;
    std::vector<WorldEntry> worlds;
    std::optional<Lobby> lobby;
    std::optional<ZoneData> zone;
    std::string zoneAddress;             // empty: the peer's own address
    std::optional<SocialScript> social;  // the message of the day, the names and the party
    SessionRules rules;
};

// False, with "line N: why" in `error`, when a statement is not understood.
bool ReadSession(const std::string& text, Session& out, std::string& error);
bool LoadSessionFile(const std::string& path, Session& out, std::string& error);
// Gives the peer everything the session scripts; call before Start.
void ApplySession(Peer& servers, const Session& session);

} // namespace peer
