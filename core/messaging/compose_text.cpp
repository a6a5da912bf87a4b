/*
 * Measures the content as it will be sent, trimmed at both ends, for the counter and for the SMS
 * byte limit.
 */
#include "core/messaging/compose_text.h"

#include <QStringEncoder>

namespace messaging {

QString SendableContent(const QString& content)
{
    return content.trimmed();
}

QString ContentCounterText(const QString& content, bool sms)
{
    const int limit = sms ? kSmsCharacterLimit : kContentLimit;
    return QStringLiteral("%1/%2(最多%2字)").arg(SendableContent(content).size()).arg(limit);
}

int CodePage936Length(const QString& text)
{
    QStringEncoder encoder("GBK");
    if (encoder.isValid()) {
        const QByteArray bytes = encoder.encode(text);
        return int(bytes.size());
    }
    // Qt built without a GBK converter: code page 936 is a double-byte set over ASCII
    int bytes = 0;
    // For example, "ab你" counts 1+1+2 = 4 bytes.
    for (QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

bool FitsSms(const QString& content)
{
    // Sixty Chinese characters make 120 bytes and still fit. A sixty-first character does not.
    return CodePage936Length(SendableContent(content)) <= kSmsByteLimit;
}

}  // namespace messaging
