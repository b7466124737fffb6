/*
 * Parses a line-based session script into a Session and hands it to a Peer. ReadSession feeds each
 * line to Reader, which splits it into words and dispatches on the first word. Most statements
 * fill accounts, worlds, the lobby, the zone or the social script. state declares named integers,
 * on starts a rule for a request with conditions on its fields and states, and reply, set and end
 * attach actions to the latest rule. The first failing line stops parsing with a "line N:" error,
 * and ApplySession pushes each filled part to the servers.
 */
#include "tools/peer/SessionFile.h"

#include "tools/peer/RequestTable.h"
#include "tools/peer/SessionForms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace peer {

namespace {

// Numbers span both int32 and uint32, from -2147483648 to 4294967295, so one parser serves signed
// states and unsigned ids.
constexpr int64_t kLowest = -2147483648LL;
constexpr int64_t kHighest = 4294967295LL;
constexpr size_t kMaxLobbyCharacters = 255;
constexpr size_t kMaxPartyMembers = 10;              // PARTY_DATA's ids

// The words of a line; a quoted text stays one word with its quotes. False for a quote left open.
bool Words(const std::string& line, std::vector<std::string>& out)
{
    // Inside quotes, spaces stay in the word, and a backslash copies the next character unread, so
    // \" does not close the text. Outside quotes, any " opens a quote, even mid-word. Example: say
    // "a b" x gives three words, the middle one keeping its quotes.
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            word += c;
            if (c == '\\' && i + 1 < line.size())
                word += line[++i];
            else if (c == '"')
                quoted = false;
            continue;
        }
        // A carriage return counts as a space, so files with CRLF line endings read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord)
                out.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        word += c;
        quoted = c == '"';
    }
    if (inWord)
        out.push_back(word);
    return !quoted;
}

// UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool Utf16(const std::string& in, std::u16string& out)
{
    // Lead bytes 0xC0, 0xC1 and above 0xF4 fall to the failure branch, as do stray continuation
    // bytes. Output is appended to out, which is not cleared first.
    for (size_t i = 0; i < in.size();) {
        const uint8_t lead = static_cast<uint8_t>(in[i]);
        size_t more = 0;
        uint32_t code = lead;
        if (lead >= 0xC2 && lead < 0xE0) {
            more = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            more = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            more = 3;
            code = lead & 0x07;
        } else if (lead >= 0x80) {
            return false;
        }
        // Fails when the continuation bytes would run past the end.
        if (i + more >= in.size() && more > 0)
            return false;
        for (size_t k = 1; k <= more; ++k) {
            const uint8_t next = static_cast<uint8_t>(in[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, surrogate code points and values past
        // U+10FFFF; two-byte overlongs were already excluded by the lead range.
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        // Code points above 0xFFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
        // gives 0xD83D then 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += more + 1;
    }
    return true;
}

// A quoted word's text, escapes undone.
bool Text(const std::string& word, std::u16string& out)
{
    if (word.size() < 2 || word.front() != '"' || word.back() != '"')
        return false;
    std::string bytes;
    for (size_t i = 1; i + 1 < word.size(); ++i) {
        if (word[i] == '"')
            return false;
        if (word[i] == '\\') {
            if (i + 2 >= word.size() || (word[i + 1] != '"' && word[i + 1] != '\\'))
                return false;
            ++i;
        }
        bytes += word[i];
    }
    return Utf16(bytes, out);
}

bool Integer(const std::string& word, int64_t& out)
{
    size_t i = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (negative)
        i = 1;
    // A 0x or 0X prefix after the optional minus switches to hex. It needs at least one digit
    // after it; otherwise hex stays off and the word fails as decimal on the x.
    const bool hex = word.size() > i + 2 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X');
    if (hex)
        i += 2;
    // At most 10 digits, so v cannot overflow int64 before the range check. Example: -0x10 gives
    // -16, while 4294967296 has 10 digits but is above kHighest and fails.
    if (i >= word.size() || word.size() - i > 10)
        return false;
    int64_t v = 0;
    for (; i < word.size(); ++i) {
        const char c = word[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        v = v * (hex ? 16 : 10) + digit;
    }
    out = negative ? -v : v;
    return out >= kLowest && out <= kHighest;
}

bool Decimal(const std::string& word, float& out)
{
    // The character filter keeps strtof from accepting inf, nan, hex floats or leading spaces. The
    // whole word must be consumed and the result finite, so 1e39 fails.
    if (word.empty() || word.find_first_not_of("0123456789.-+eE") != std::string::npos)
        return false;
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite(out);
}

// "KEY<op>VALUE": the key, the operator and the value. False for a word without one.
bool Split(const std::string& word, std::string& key, std::string& op, std::string& value)
{
    // The key ends at the first operator character, so keys cannot contain + or -. A following =
    // joins a non-= operator: a<=3 gives a, <=, 3; a=-3 gives a, =, -3; a==3 gives a, =, =3.
    const size_t at = word.find_first_of("=!<>+-");
    if (at == std::string::npos || at == 0 || word[0] == '"')
        return false;
    key = word.substr(0, at);
    size_t after = at + 1;
    if (after < word.size() && word[after] == '=' && word[at] != '=')
        ++after;
    op = word.substr(at, after - at);
    value = word.substr(after);
    return true;
}

bool ComparisonOf(const std::string& op, Compare& out)
{
    static const std::pair<const char*, Compare> ops[] = {{"=", Compare::Equal},  {"!=", Compare::NotEqual},
                                                           {"<", Compare::Less},   {">", Compare::Greater},
                                                           {"<=", Compare::AtMost}, {">=", Compare::AtLeast}};
    for (const auto& [text, compare] : ops)
        if (op == text) {
            out = compare;
            return true;
        }
    return false;
}

// The request forms of a name (some names have two).
std::vector<const RequestForm*> RequestFormsNamed(const std::string& name)
{
    // Matches by name across every zone form, so a name with two forms returns both, in table
    // order.
    std::vector<const RequestForm*> forms;
    for (const RequestForm& form : ZoneRequestForms())
        if (name == form.name)
            forms.push_back(&form);
    return forms;
}

const RequestField* RequestFieldNamed(const std::vector<const RequestForm*>& forms, const std::string& name)
{
    // The first field with that name across the forms wins.
    for (const RequestForm* form : forms)
        for (const RequestField& field : form->fields)
            if (name == field.name)
                return &field;
    return nullptr;
}

// Options of a statement: "key=NUMBER" words.
class Reader {
public:
    explicit Reader(Session& session) : m_session(session) {}

    bool Line(size_t number, const std::string& line)
    {
        m_line = number;
        std::vector<std::string> words;
        if (!Words(line, words))
            return Fail("a text's quote is not closed");
        // Words never yields an empty word, so words[0][0] exists; a line whose first word starts
        // with # is a comment.
        if (words.empty() || words[0][0] == '#')
            return true;
        const std::string& verb = words[0];
        if (verb == "account") return Account(words);
        if (verb == "world") return World(words);
        if (verb == "character") return Character(words);
        if (verb == "template") return Template(words);
        if (verb == "chargen") return Chargen(words);
        if (verb == "zone") return Zone(words);
        if (verb == "motd") return Motd(words);
        if (verb == "name") return Name(words);
        if (verb == "guild") return Guild(words);
        if (verb == "party") return Party(words);
        if (verb == "state") return State(words);
        if (verb == "on") return On(words);
        if (verb == "reply") return Reply(words);
        if (verb == "set") return Set(words);
        if (verb == "end") return End(words);
        return Fail("unknown statement '" + verb + "'");
    }

    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& why)
    {
        // Parsing stops at the first failure, so m_error stays empty until then. Template and
        // Reply rely on this to tell their own failure from one that Option already reported.
        m_error = "line " + std::to_string(m_line) + ": " + why;
        return false;
    }

    // A "key=NUMBER" option; false (failed) for a bad number.
    bool Option(const std::string& value, const std::string& key, int64_t low, int64_t high, int64_t& out)
    {
        // Bounds are inclusive and are checked after Integer's own range.
        if (!Integer(value, out) || out < low || out > high)
            return Fail("bad number for " + key + ": '" + value + "'");
        return true;
    }

    bool Account(const std::vector<std::string>& w)
    {
        if (w.size() != 3)
            return Fail("account takes a name and a password hash");
        // The hash is stored as written; every account gets kReplyLoggedIn and an empty fourth
        // field.
        m_session.accounts.push_back({w[1], w[2], kReplyLoggedIn, ""});
        return true;
    }

    bool World(const std::vector<std::string>& w)
    {
        int64_t status = 0;
        if (w.size() != 4)
            return Fail("world takes a name, an address and a status");
        if (!Option(w[3], "the status", 0, 0xFFFF, status))
            return false;
        m_session.worlds.push_back({w[1], w[2], static_cast<uint16_t>(status)});
        return true;
    }

    Lobby& TheLobby()
    {
        // The lobby is created by the first lobby statement, so ApplySession sets a lobby only if
        // one appeared.
        if (!m_session.lobby)
            m_session.lobby.emplace();
        return *m_session.lobby;
    }

    bool Character(const std::vector<std::string>& w)
    {
        LobbyCharacter character;
        if (w.size() < 2 || !Text(w[1], character.name))
            return Fail("character takes a quoted name");
        // Every option must be KEY=VALUE; any other operator fails.
        for (size_t i = 2; i < w.size(); ++i) {
            std::string key, op, value;
            int64_t v = 0;
            if (!Split(w[i], key, op, value) || op != "=")
                return Fail("bad word '" + w[i] + "'");
            // The three info words the character list shows beside the name (a level, a rank, a text id).
            const char* infos[] = {"info1", "info2", "info3"};
            const auto info = std::find(std::begin(infos), std::end(infos), key);
            if (info != std::end(infos)) {
                if (!Option(value, key, 0, 0xFFFF, v))
                    return false;
                character.info[static_cast<size_t>(info - std::begin(infos))] = static_cast<uint16_t>(v);
                continue;
            }
            if (key != "appearance" && key != "pose" && key != "hands")
                return Fail("unknown character option '" + key + "'");
            if (!Option(value, key, 0, kHighest, v))
                return false;
            (key == "appearance" ? character.appearance : key == "pose" ? character.pose : character.handSlots) =
                static_cast<uint32_t>(v);
        }
        // At most kMaxLobbyCharacters (255) characters; the 256th fails.
        if (TheLobby().characters.size() >= kMaxLobbyCharacters)
            return Fail("too many characters");
        TheLobby().characters.push_back(character);
        return true;
    }

    bool Template(const std::vector<std::string>& w)
    {
        int64_t number = 0;
        if (w.size() < 2)
            return Fail("template takes a number");
        // Templates are numbered 1 to 10. Text and description go to index number - 1 of the
        // lobby's option arrays, and the attributes go to templates[number].
        if (!Option(w[1], "the template", 1, 10, number))
            return false;
        TemplateData data;
        for (size_t i = 2; i < w.size(); ++i) {
            std::string key, op, value;
            int64_t v = 0;
            if (!Split(w[i], key, op, value) || op != "=")
                return Fail("bad word '" + w[i] + "'");
            if (key == "text" || key == "description") {
                if (!Option(value, key, 0, kHighest, v))
                    return false;
                auto& texts = key == "text" ? TheLobby().options.templateText : TheLobby().options.templateDescription;
                texts[static_cast<size_t>(number - 1)] = static_cast<uint32_t>(v);
            } else if (key == "attributes") {
                // Comma-separated values, each 0 to 255, exactly as many as data.attributes holds;
                // an extra item or a short list fails.
                std::stringstream list(value);
                std::string item;
                size_t count = 0;
                while (std::getline(list, item, ',')) {
                    if (count >= data.attributes.size() || !Option(item, key, 0, 255, v))
                        return m_error.empty() ? Fail("attributes takes five numbers") : false;
                    data.attributes[count++] = static_cast<uint8_t>(v);
                }
                if (count != data.attributes.size())
                    return Fail("attributes takes five numbers");
            } else {
                return Fail("unknown template option '" + key + "'");
            }
        }
        // Written even when the line set only text or description, which replaces an earlier
        // template of that number with default attributes.
        TheLobby().templates[static_cast<uint8_t>(number)] = data;
        return true;
    }

    bool Chargen(const std::vector<std::string>& w)
    {
        for (size_t i = 1; i < w.size(); ++i) {
            std::string key, op, value;
            int64_t v = 0;
            if (!Split(w[i], key, op, value) || op != "=")
                return Fail("bad word '" + w[i] + "'");
            if (key == "max") {
                if (!Option(value, key, 0, 255, v))
                    return false;
                TheLobby().maxCharacters = static_cast<uint8_t>(v);
            } else if (key == "created" || key == "refused") {
                if (!Option(value, key, 0, 0xFFFF, v))
                    return false;
                (key == "created" ? TheLobby().createdText : TheLobby().refusedText) = static_cast<uint16_t>(v);
            } else {
                return Fail("unknown chargen option '" + key + "'");
            }
        }
        return true;
    }

    bool Zone(const std::vector<std::string>& w)
    {
        // Seven positional values plus an optional address=; the first three are integers and the
        // last four decimals.
        if (w.size() != 8 && w.size() != 9)
            return Fail("zone takes a scene, a character, a model, x, y, z and facing");
        ZoneData zone;
        int64_t v = 0;
        uint32_t* const numbers[] = {&zone.scene, &zone.characterId, &zone.model};
        for (size_t i = 0; i < 3; ++i) {
            if (!Option(w[1 + i], "the zone", 0, kHighest, v))
                return false;
            *numbers[i] = static_cast<uint32_t>(v);
        }
        float* const floats[] = {&zone.x, &zone.y, &zone.z, &zone.facing};
        for (size_t i = 0; i < 4; ++i)
            if (!Decimal(w[4 + i], *floats[i]))
                return Fail("bad number for the zone: '" + w[4 + i] + "'");
        if (w.size() == 9) {
            if (w[8].rfind("address=", 0) != 0)
                return Fail("bad word '" + w[8] + "'");
            // Stored beside the zone; when it is empty, ApplySession uses the peer's own address.
            m_session.zoneAddress = w[8].substr(8);
        }
        m_session.zone = zone;
        return true;
    }

    SocialScript& Social()
    {
        if (!m_session.social)
            m_session.social.emplace();
        return *m_session.social;
    }

    bool Motd(const std::vector<std::string>& w)
    {
        std::u16string line;
        if (w.size() != 2 || !Text(w[1], line))
            return Fail("motd takes one quoted line");
        Social().motd.lines.push_back(line);
        return true;
    }

    bool Name(const std::vector<std::string>& w)
    {
        return NameOf(w, "name", Social().characterNames);
    }

    bool Guild(const std::vector<std::string>& w)
    {
        return NameOf(w, "guild", Social().guildNames);
    }

    bool NameOf(const std::vector<std::string>& w, const std::string& verb, std::map<uint32_t, std::u16string>& names)
    {
        int64_t id = 0;
        std::u16string name;
        // The name is checked before the id, and a later line with the same id replaces the name.
        if (w.size() != 3 || !Text(w[2], name))
            return Fail(verb + " takes an id and a quoted name");
        if (!Option(w[1], "the id", 0, kHighest, id))
            return false;
        names[static_cast<uint32_t>(id)] = name;
        return true;
    }

    bool Party(const std::vector<std::string>& w)
    {
        // One to kMaxPartyMembers ids, each at least 1; a later party line replaces the earlier
        // list.
        if (w.size() < 2 || w.size() > 1 + kMaxPartyMembers)
            return Fail("party takes one to " + std::to_string(kMaxPartyMembers) + " member ids");
        std::vector<uint32_t> members;
        for (size_t i = 1; i < w.size(); ++i) {
            int64_t id = 0;
            if (!Option(w[i], "a member", 1, kHighest, id))
                return false;
            members.push_back(static_cast<uint32_t>(id));
        }
        Social().party = members;
        return true;
    }

    bool State(const std::vector<std::string>& w)
    {
        int64_t v = 0;
        if (w.size() != 3)
            return Fail("state takes a name and a number");
        // States are int32, from -2147483648 to 2147483647. A state must be declared before any
        // rule or action names it.
        if (!Option(w[2], "the state", kLowest, 0x7FFFFFFF, v))
            return false;
        m_session.rules.states[w[1]] = static_cast<int32_t>(v);
        return true;
    }

    bool On(const std::vector<std::string>& w)
    {
        if (w.size() < 2)
            return Fail("on takes a request");
        // Kept for the reply lines that follow, whose $field values refer to this request's
        // fields.
        m_forms = RequestFormsNamed(w[1]);
        if (m_forms.empty())
            return Fail("unknown request '" + w[1] + "'");
        SessionRule rule;
        rule.line = m_line;
        rule.request = w[1];
        bool states = false;
        for (size_t i = 2; i < w.size(); ++i) {
            // Conditions before the first if test request fields, and those after it test states;
            // a second if is read as a condition and fails.
            if (w[i] == "if" && !states) {
                states = true;
                continue;
            }
            SessionCondition c;
            std::string op, value;
            if (!Split(w[i], c.name, op, value) || !ComparisonOf(op, c.compare))
                return Fail("bad condition '" + w[i] + "'");
            if (states) {
                if (!m_session.rules.states.count(c.name))
                    return Fail("unknown state '" + c.name + "'");
            } else {
                const RequestField* field = RequestFieldNamed(m_forms, c.name);
                if (!field)
                    return Fail("unknown field '" + c.name + "' of " + w[1]);
                // Float fields cannot be compared. Text fields take only = or != with a quoted
                // text, and other fields take an integer.
                if (field->type == FieldType::F32)
                    return Fail("the float field '" + c.name + "' cannot be compared");
                c.isText = field->type == FieldType::Text;
                if (c.isText) {
                    if (!Text(value, c.text) || (c.compare != Compare::Equal && c.compare != Compare::NotEqual))
                        return Fail("the text field '" + c.name + "' takes = or != and a quoted text");
                    rule.fields.push_back(c);
                    continue;
                }
            }
            if (!Integer(value, c.number))
                return Fail("bad number in '" + w[i] + "'");
            (states ? rule.states : rule.fields).push_back(c);
        }
        m_session.rules.rules.push_back(rule);
        return true;
    }

    SessionRule* Current()
    {
        // reply, set and end always attach to the most recent on rule.
        if (m_session.rules.rules.empty()) {
            Fail("an action before any rule ('on')");
            return nullptr;
        }
        return &m_session.rules.rules.back();
    }

    bool Reply(const std::vector<std::string>& w)
    {
        SessionRule* rule = Current();
        if (!rule)
            return false;
        if (w.size() < 2)
            return Fail("reply takes a message");
        // Options first: the size picks among the forms of the name.
        SessionAction action;
        int64_t size = 0, v = 0;
        std::vector<std::pair<std::string, std::string>> fields;
        // delay, size and class are options; every other key is a field of the reply, resolved
        // once the form is known.
        for (size_t i = 2; i < w.size(); ++i) {
            std::string key, op, value;
            if (!Split(w[i], key, op, value) || op != "=")
                return Fail("bad word '" + w[i] + "'");
            if (key == "delay") {
                if (!Option(value, key, 0, 3600000, v))
                    return false;
                action.delayMs = static_cast<uint32_t>(v);
            } else if (key == "size") {
                if (!Option(value, key, 0, 0xFFFF, size))
                    return false;
            } else if (key == "class") {
                // The class must be odd and 1 to 7. An even value fails here with the class
                // message; an out-of-range one fails with Option's message.
                if (!Option(value, key, 0, 7, v) || (v & 1) == 0)
                    return m_error.empty() ? Fail("class takes 1, 3, 5 or 7") : false;
                action.cls = static_cast<uint8_t>(v);
            } else {
                fields.emplace_back(key, value);
            }
        }
        // A size of 0, meaning none was given, is passed as it is; FindReplyForm decides what it
        // matches.
        action.form = FindReplyForm(w[1], static_cast<uint16_t>(size));
        if (!action.form)
            return Fail("unknown message '" + w[1] + "'" + (size ? " of size " + std::to_string(size) : ""));
        for (const auto& [key, text] : fields) {
            const MessageField* field = FindFormField(*action.form, key);
            if (!field)
                return Fail("unknown field '" + key + "' of " + w[1]);
            SessionValue value;
            if (!Value(*field, key, text, value))
                return false;
            action.fields.emplace_back(key, value);
        }
        rule->actions.push_back(action);
        return true;
    }

    bool Value(const MessageField& field, const std::string& key, const std::string& text, SessionValue& out)
    {
        const bool isText = field.type == FieldType::Text;
        const bool isFloat = field.type == FieldType::F32;
        // $name copies a field of the rule's request, which must agree on being text and on being
        // float. @name reads a state, converted to float bits for float fields, and is not allowed
        // for text fields.
        if (!text.empty() && text[0] == '$') {
            out.kind = SessionValue::Kind::RequestField;
            out.name = text.substr(1);
            const RequestField* from = RequestFieldNamed(m_forms, out.name);
            if (!from)
                return Fail("unknown field '" + out.name + "' of " + m_session.rules.rules.back().request);
            if ((from->type == FieldType::Text) != isText || (from->type == FieldType::F32) != isFloat)
                return Fail("the field '" + out.name + "' does not fit '" + key + "'");
            return true;
        }
        if (!text.empty() && text[0] == '@') {
            out.kind = SessionValue::Kind::State;
            out.name = text.substr(1);
            out.toFloat = isFloat;
            if (!m_session.rules.states.count(out.name))
                return Fail("unknown state '" + out.name + "'");
            if (isText)
                return Fail("the text field '" + key + "' takes a quoted text");
            return true;
        }
        if (isText) {
            out.kind = SessionValue::Kind::Text;
            if (!Text(text, out.text))
                return Fail("the text field '" + key + "' takes a quoted text");
            return true;
        }
        int64_t number = 0;
        float decimal = 0;
        // A float field takes a decimal, or an integer that is converted: 2 gives the bits of
        // 2.0f. Integer fields keep the low 32 bits, so -1 becomes 0xFFFFFFFF.
        if (isFloat && Decimal(text, decimal)) {
            out.number = FloatBits(decimal);
            return true;
        }
        if (!Integer(text, number))
            return Fail("bad number for '" + key + "': '" + text + "'");
        out.number = isFloat ? FloatBits(static_cast<float>(number)) : static_cast<uint32_t>(number);
        return true;
    }

    bool Set(const std::vector<std::string>& w)
    {
        SessionRule* rule = Current();
        if (!rule)
            return false;
        SessionAction action;
        action.kind = SessionAction::Kind::SetState;
        std::string op, value;
        int64_t v = 0;
        if (w.size() != 2 || !Split(w[1], action.state, op, value) || (op != "=" && op != "+=" && op != "-="))
            return Fail("set takes STATE=NUMBER, STATE+=NUMBER or STATE-=NUMBER");
        if (!m_session.rules.states.count(action.state))
            return Fail("unknown state '" + action.state + "'");
        if (!Option(value, "the state", kLowest, 0x7FFFFFFF, v))
            return false;
        // = sets the state, while += and -= add to it; -= stores the negated number, so set hp-=5
        // adds -5.
        action.relative = op != "=";
        action.number = static_cast<int32_t>(op == "-=" ? -v : v);
        rule->actions.push_back(action);
        return true;
    }

    bool End(const std::vector<std::string>& w)
    {
        SessionRule* rule = Current();
        if (!rule)
            return false;
        SessionAction action;
        action.kind = SessionAction::Kind::EndZone;
        int64_t v = 0;
        // Takes only an optional delay=MS, from 0 to 3600000 (one hour).
        if (w.size() > 2 || (w.size() == 2 && w[1].rfind("delay=", 0) != 0))
            return Fail("end takes only delay=MS");
        if (w.size() == 2) {
            if (!Option(w[1].substr(6), "delay", 0, 3600000, v))
                return false;
            action.delayMs = static_cast<uint32_t>(v);
        }
        rule->actions.push_back(action);
        return true;
    }

    Session& m_session;
    size_t m_line = 0;
    std::string m_error;
    std::vector<const RequestForm*> m_forms;     // of the last rule's request
};

} // namespace

bool ReadSession(const std::string& text, Session& out, std::string& error)
{
    // Parsed into a local Session and moved into out only on success, so a failing script leaves
    // out as it was.
    Session session;
    Reader reader(session);
    std::stringstream lines(text);
    std::string line;
    // Line numbers count from 1 for error messages. getline drops the newline, and Words treats a
    // trailing carriage return as a space.
    for (size_t number = 1; std::getline(lines, line); ++number) {
        if (!reader.Line(number, line)) {
            error = reader.Error();
            return false;
        }
    }
    out = std::move(session);
    return true;
}

bool LoadSessionFile(const std::string& path, Session& out, std::string& error)
{
    // Binary mode keeps the bytes as they are; ReadSession handles the line endings.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return ReadSession(text.str(), out, error);
}

void ApplySession(Peer& servers, const Session& session)
{
    for (const Account& account : session.accounts)
        servers.AddAccount(account);
    // Worlds replace the servers' list only when the file names some, whereas the session rules
    // are always set, even when empty.
    if (!session.worlds.empty())
        servers.SetWorlds(session.worlds);
    if (session.lobby)
        servers.SetLobby(*session.lobby);
    if (session.zone)
        servers.SetZoneInfo(*session.zone, session.zoneAddress.empty() ? servers.Address() : session.zoneAddress);
    if (session.social)
        servers.SetSocialScript(*session.social);
    servers.SetSessionRules(session.rules);
}

} // namespace peer
