/*
 * Puts the proxy fields and the current user back to their start-up values; the hosts, the garden
 * and the lists are left as they are.
 */
#include "session/session_data.h"

namespace session {

void resetDefaults(SessionData& s)
{
    s.UseProxy = 0;
    s.ProxyAdd.clear();
    s.ProxyUser.clear();
    s.ProxyPassword.clear();
    s.ProxyPort = QStringLiteral("0");
    s.CurrentUser = UserInfo{};
    s.CurrentUser.userid = 0;
    s.CurrentUser.user_type = 4;
}

}  // namespace session
