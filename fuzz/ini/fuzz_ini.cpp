// Reads any bytes as a private-profile file, then writes one value into it. Reading must keep to
// its buffer. When the names and the value fit the format, the value reads back as written after
// the write, and every other key reads as before.
//
// Input: a control byte, the section, key and value to write, each ended by a newline, then the
// file. Control bits 0-1: the given names (0), the given section with the n-th key found in the
// file (1), or the n-th key found with its own section (2, 3); n is bits 2-5. Bit 6: no file at
// all. Bit 7: the value is written quoted, with blanks around it.

#include "fuzz/support/fuzz_support.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <cstdint>
#include <utility>

using namespace platform;
using fuzz::fail;

namespace {

struct Name {
    QString section, key;
};

// Sections and keys as they appear in the file, found by a loose scan of its own: some of them
// are no keys to the reader, which must then read the default for them.
QList<Name> namesIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Name> names;
    QString section;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype close = line.indexOf(u']');
        if (line.startsWith(u'[') && close > 0)
            section = line.mid(1, close - 1).trimmed();
        else if (line.contains(u'='))
            names.append({section, line.left(line.indexOf(u'=')).trimmed()});
        if (names.size() == 8)
            break;
    }
    return names;
}

QString read(const Name& name, const QString& path, int buffer = 4096)
{
    return readProfileString(name.section, name.key, QStringLiteral("\x01none"), buffer, path);
}

bool sameName(const Name& a, const Name& b)
{
    return a.section.compare(b.section, Qt::CaseInsensitive) == 0 && a.key.compare(b.key, Qt::CaseInsensitive) == 0;
}

bool oneLine(const QString& s)
{
    return !s.contains(u'\n') && !s.contains(u'\r');
}

// Names the format can hold: a section that is no header of another, a key that is no comment,
// header or other key. Names that are not are the caller's fault, and the writer takes them as
// they come.
bool writableNames(const Name& name)
{
    const QString& s = name.section;
    const QString& k = name.key;
    if (s.isEmpty() || s.trimmed() != s || s.contains(u']') || !oneLine(s))
        return false;
    return !k.isEmpty() && k.trimmed() == k && !k.contains(u'=') && !k.startsWith(u';') && !k.startsWith(u'[')
        && oneLine(k);
}

// A value on one line that, unless quoted, has no blanks or quotes around it for the reader to
// take off.
bool valueReadsBack(const QString& value, bool quoted)
{
    if (!oneLine(value))
        return false;
    if (quoted)
        return true;
    if (value.trimmed() != value)
        return false;
    return !(value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front());
}

// True when the file text survives being read and written again unchanged: a UTF-16 file with
// a lone surrogate, or a text that starts with a second byte-order mark, does not.
bool losslessText(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (text.startsWith(QChar(0xFEFF)))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString fields[3];
    for (QString& field : fields) {
        const qsizetype end = rest.indexOf('\n');
        field = QString::fromUtf8(rest.left(end < 0 ? rest.size() : end));
        rest = end < 0 ? QByteArray() : rest.mid(end + 1);
    }
    const QByteArray& fileBytes = rest;

    static QTemporaryDir dir(fuzz::scratchTemplate("fuzz_ini"));
    const QString path = dir.filePath(QStringLiteral("main.ini"));
    QFile::remove(path);
    if (!(control & 0x40)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(fileBytes) != fileBytes.size())
            fail("cannot write", path);
    }

    // reading, with every buffer size the value could be cut at
    const QList<Name> names = namesIn(path);
    QList<QString> before;
    for (const Name& name : names) {
        before.append(read(name, path));
        (void)profileInt(before.last());
    }
    const int pick = (control >> 2) & 15;
    if (!names.isEmpty()) {
        const QString& full = before[pick % names.size()];
        const int buffer = 1 + int(qHash(fields[2]) % uint(full.size() + 2));
        if (read(names[pick % names.size()], path, buffer) != full.left(buffer - 1))
            fail("buffer not kept", QString::number(buffer));
    }
    if (!readProfileString(fields[0], fields[1], QStringLiteral("x"), 0, path).isEmpty())
        fail("a zero buffer holds text", fields[1]);

    // writing one value
    Name target{fields[0], fields[1]};
    if ((control & 3) && !names.isEmpty()) {
        const Name& found = names[pick % names.size()];
        target = (control & 3) == 1 ? Name{fields[0], found.key} : found;
    }
    const QString value = fields[2];
    const QString written = control & 0x80 ? QStringLiteral("  \"%1\" ").arg(value) : value;
    if (!writeProfileString(target.section, target.key, written, path))
        fail("write failed", path);
    if (!writableNames(target) || !oneLine(value))
        return 0;
    if (valueReadsBack(value, control & 0x80) && read(target, path) != value)
        fail("written value does not read back", target.section + u'/' + target.key + QStringLiteral(" = ") + value
                                                       + QStringLiteral(" -> ") + read(target, path));
    if (!losslessText(fileBytes))
        return 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString after = read(names[i], path);
        if (!sameName(names[i], target) && after != before[i])
            fail("write changed another key", names[i].section + u'/' + names[i].key + QStringLiteral(": ") + before[i]
                                                  + QStringLiteral(" -> ") + after);
    }
    return 0;
}
