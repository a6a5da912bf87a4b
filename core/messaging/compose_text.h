#pragma once
// The compose window's content rules: the counter and the SMS length.
#include <QString>

namespace messaging {

constexpr int kContentLimit = 500;     // characters the content box takes
constexpr int kSmsCharacterLimit = 120;  // what the counter shows while SMS is on
constexpr int kSmsByteLimit = 120;     // bytes of code page 936 an SMS may take

// The content as it is sent: blanks trimmed at both ends.
QString SendableContent(const QString& content);
// "%d/500(最多500字)", or "%d/120(最多120字)" while "同时发送到手机" is checked, with the
// length of the sendable content.
QString ContentCounterText(const QString& content, bool sms);
// The text's length in bytes of code page 936 (GBK): one for ASCII, two for a Chinese character.
int CodePage936Length(const QString& text);
bool FitsSms(const QString& content);

}  // namespace messaging
