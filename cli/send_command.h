#pragma once
#include <QStringList>

namespace cli {

// send --text TEXT [--child ID|NAME]... [--teacher ID|NAME]... [--sms] [--attach FILE]...
// [--dir PATH]: uploads the attachments one by one, then sends the message to the children and
// to the teachers, as the compose window does.
int runSend(const QStringList& arguments);

}  // namespace cli
