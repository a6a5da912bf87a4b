/*
 * Keeps one process-wide SharedState and resets its proxy and current-user fields to fixed
 * defaults.
 */
#include "app/shared_state.h"

namespace app {

SharedState& state()
{
    static SharedState shared;
    return shared;
}

void resetDefaults(SharedState& s)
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

}  // namespace app
