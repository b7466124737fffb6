/*
 * Returns early on any refused unit. valid is set only by a dot after an at sign, so "a.b@c"
 * fails.
 */
#include "client/app/BugReportAddress.h"

namespace {

constexpr size_t kMaxAddressUnits = 254;

} // namespace

bool IsBugReportAddress(const char16_t* text, size_t length) {
    if (!text || length == 0 || length > kMaxAddressUnits) return false;
    bool atSeen = false;
    bool valid = false;
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (unit < 0x21 || unit > 0x7E || unit == u'<' || unit == u'>') return false;
        if (unit == u'@') atSeen = true;
        else if (unit == u'.' && atSeen) valid = true;
    }
    return valid;
}
