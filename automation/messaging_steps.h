#pragma once
// Drives the messaging page of the real program from the environment, so that
// end-to-end tests can see what a principal sees after the fetches. Active when
// PONDMERE_TEST_MESSAGES is set: one step a line, each run once the shown list has no fetch
// running or waiting.
//   inbox | outbox     show that list (its first fetch runs when it is first shown)
//   fetch              press "接收" on the shown list
//   search=TEXT        type TEXT into the search box and press Enter
//   begin=DATE, end=DATE  pick that day (yyyy-MM-dd) in the date range and reload
//   next               the next page
//   report             append the shown list to PONDMERE_TEST_MESSAGES_REPORT: "[inbox]" or
//                      "[outbox]", "pages=<page text>", "rows=<n>", then one "row=" line a row
//                      with its cells separated by tabs, and "popups=<new-message popups shown>"
//   closepopup         press "确定" on the new-message popup
//   shot=FILE          PNG of the whole window
// The compose window's steps are in compose_steps.h. While the steps run, the main window's own
// steps wait (see hold.h).
class CHomeComDlg;

namespace automation {

void attachMessagingSteps(CHomeComDlg& page);

}  // namespace automation
