/*
 * Builds JavaScript source text from arbitrary strings. JsStringLiteral walks the text one UTF-16
 * unit at a time and writes a double-quoted literal, and JsStringArray wraps such literals in
 * brackets with commas between them.
 */
#include "ui/manage/script_text.h"

QString JsStringLiteral(const QString& text)
{
    QString out;
    // Only the quotes are reserved for; each escape makes the result longer than this.
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            // control characters, line separators and "<" (so "</script>" never appears) as escapes
            if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == u'<' || u == u'>')
                out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString JsStringArray(const QStringList& items)
{
    QStringList literals;
    literals.reserve(items.size());
    for (const QString& item : items)
        literals << JsStringLiteral(item);
    return QLatin1Char('[') + literals.join(QLatin1Char(',')) + QLatin1Char(']');
}
