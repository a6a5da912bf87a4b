/*
 * Reads and writes INI files by scanning them line by line. readLines decodes and splits the file,
 * sectionName and splitKey classify each line, and section and key names match without regard to
 * case. A read takes the first matching key of the matching section. A write edits the line list
 * in memory and then replaces the whole file at once.
 */
#include "platform/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace platform {
namespace {

QStringList readLines(const QString& path, bool* ok = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // ok stays true for a missing file, which reads as empty; it turns false only when an
        // existing file cannot be opened.
        if (ok) *ok = !file.exists();
        return {};
    }
    if (ok) *ok = true;
    const QByteArray bytes = file.readAll();
    QString text;
    // A UTF-16 little-endian or UTF-8 byte-order mark picks the decoding; without one the bytes
    // are taken as UTF-8.
    if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break would otherwise leave an empty last entry.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "[name]" → name, otherwise a null string.
QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.front() == QLatin1Char('[')) {
        const int close = t.indexOf(QLatin1Char(']'));
        if (close > 0)
            return t.mid(1, close - 1).trimmed();
    }
    return {};
}

bool splitKey(const QString& line, QString& key, QString& value)
{
    const QString t = line.trimmed();
    // Blank lines and lines starting with ';' are comments, never keys.
    if (t.isEmpty() || t.front() == QLatin1Char(';'))
        return false;
    // The split is at the first '=', so a value may itself contain '='.
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquote(const QString& value)
{
    if (value.size() >= 2) {
        const QChar q = value.front();
        // Only a matching pair of quotes is removed: 'a' gives a, while 'a stays as it is.
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

}  // namespace

QString readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          int bufferSize, const QString& path)
{
    if (bufferSize <= 0)
        return {};
    QString result = defaultValue;
    bool inSection = false;
    // Lines before the first section header never match, since inSection starts false.
    for (const QString& line : readLines(path)) {
        const QString name = sectionName(line);
        if (!name.isNull()) {
            inSection = sameName(name, section);
            continue;
        }
        QString k, v;
        if (inSection && splitKey(line, k, v) && sameName(k, key)) {
            result = unquote(v);
            break;
        }
    }
    // Truncates to bufferSize - 1 characters: a value of hello with bufferSize 4 reads as hel.
    return result.left(bufferSize - 1);
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& path)
{
    bool readable = true;
    QStringList lines = readLines(path, &readable);
    // A file that exists but cannot be read is left untouched rather than overwritten.
    if (!readable)
        return false;
    const QString entry = key + QLatin1Char('=') + value;
    int sectionStart = -1;
    int sectionEnd = -1;  // index after the last key line of the section
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (!name.isNull()) {
            // Only the first section of that name is edited; scanning ends at the next header
            // after it.
            if (sectionStart >= 0)
                break;
            if (sameName(name, section)) {
                sectionStart = i;
                sectionEnd = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        QString k, v;
        if (splitKey(lines[i], k, v)) {
            if (sameName(k, key)) {
                lines[i] = entry;
                // -2 marks the key as replaced in place, so nothing is inserted below.
                sectionEnd = -2;
                break;
            }
        }
        if (!lines[i].trimmed().isEmpty())
            sectionEnd = i + 1;
    }
    if (sectionStart < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, entry);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Written back as UTF-8 with CRLF line ends; QSaveFile replaces the file only when commit
    // succeeds.
    file.write((lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
    return file.commit();
}

int profileInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    // Stops at the first character that is not an ASCII digit, so 12abc gives 12.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Values beyond the int range clamp: 3000000000 gives 2147483647, and -3000000000 gives
        // -2147483648.
        if (value > 0x7FFFFFFFLL)
            return negative ? int(0x80000000u) : 0x7FFFFFFF;
    }
    return int(negative ? -value : value);
}

}  // namespace platform
