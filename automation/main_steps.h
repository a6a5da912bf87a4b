#pragma once
// Drives the main window and the update window from the environment, so that end-to-end tests
// can run the real program without a display. Active when PONDMERE_TEST_LOGIN or
// PONDMERE_TEST_MAIN is set.
//   PONDMERE_TEST_MAIN=end      (the default) run the window's cancel operation once it is up
//                               and a running update download has ended
//   PONDMERE_TEST_MAIN=close    press the caption's close button (the exit question follows),
//                               whether or not a download runs
//   PONDMERE_TEST_MAIN=stay     leave the window open
//   PONDMERE_TEST_MAIN_AFTER_MS act no earlier than that long after the window is up
//   PONDMERE_TEST_MAIN_REPORT   file that receives what the window shows once it is up
//   PONDMERE_TEST_MAIN_SHOT     PNG file of the window once it is up
//   PONDMERE_TEST_MESSAGES      open the messaging page first and act once its steps are done
//                               (see messaging_steps.h)
//   PONDMERE_TEST_UPDATE_REPORT file that receives each text of the update window, one a line
//   PONDMERE_TEST_UPDATE_CLOSE_AFTER_MS  close the update window that long after it opens;
//                               without it the window is closed once the download has ended
//                               and the program was not handed over to the updater
#include "automation/automation.h"

class CPondmereDlg;
class QDialog;

namespace automation {

bool mainStepsWanted();
void attachMainSteps(CPondmereDlg& window, const SessionView& session);
void attachUpdateSteps(QDialog& window);

}  // namespace automation
