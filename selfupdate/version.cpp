/*
 * Turns version texts into four numbers and decides what kind of update a server version is
 * against the local one. splitVersion feeds compareVersions, while isUsableInFileName checks the
 * raw text on its own.
 */
#include "selfupdate/version.h"

namespace selfupdate {

namespace {

long long leadingNumber(QStringView text)
{
    // Once value reaches the limit, further digits are dropped, so the result stays below ten
    // times the limit; "12abc" gives 12 and "" gives 0.
    constexpr long long kLimit = 1'000'000'000'000LL;  // keeps huge digit runs from overflowing
    long long value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        if (value < kLimit)
            value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

}  // namespace

VersionFields splitVersion(const QString& version)
{
    VersionFields fields{};
    QStringView rest(version);
    for (int i = 0; i < 4; ++i) {
        // the last field is everything after the third dot
        const qsizetype dot = i < 3 ? rest.indexOf(QLatin1Char('.')) : -1;
        // Fields start at zero, so "1.2" gives 1, 2, 0, 0, and "1.2.3.4.5" reads its last field
        // from "4.5" as 4.
        fields[size_t(i)] = leadingNumber(dot < 0 ? rest : rest.left(dot));
        if (dot < 0)
            break;
        rest = rest.mid(dot + 1);
    }
    return fields;
}

UpdateKind compareVersions(const QString& localVersion, const QString& serverVersion)
{
    const VersionFields l = splitVersion(localVersion);
    const VersionFields s = splitVersion(serverVersion);
    if (s[0] > l[0] || s[1] > l[1])
        return UpdateKind::Major;
    if (s[2] > l[2] || s[3] > l[3])
        return UpdateKind::Minor;
    return UpdateKind::None;
}

bool isUsableInFileName(const QString& version)
{
    for (QChar c : version) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

}  // namespace selfupdate
