#pragma once
// Drives the login window from the environment, so that end-to-end tests can run the real
// program without a display.
//   PONDMERE_TEST_LOGIN=cancel   close the window at once
//   PONDMERE_TEST_LOGIN=submit   type PONDMERE_TEST_LOGIN_USER / _PASSWORD (and tick "记住密码"
//                                when PONDMERE_TEST_LOGIN_REMEMBER is 0 or 1), press 登录; a failed
//                                attempt closes the window
//   PONDMERE_TEST_LOGIN_CLOSE_AFTER_MS  close the window that long after pressing 登录
//   PONDMERE_TEST_LOGIN_REPORT   file that receives what the window showed when it opened and,
//                                after an attempt, the status line
class CLoginDlg;

namespace automation {

void attachLoginSteps(CLoginDlg& dialog);

}  // namespace automation
