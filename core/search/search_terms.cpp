/*
 * Turns typed text into search words and each word into its SQL forms, an escaped LIKE pattern
 * and, for long enough words, a quoted FTS5 string; MatchRanges marks where the words occur using
 * the same ASCII-only case folding.
 */
#include "core/search/search_terms.h"

#include <algorithm>

namespace search {

namespace {

QChar asciiLower(QChar c)
{
    return c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

bool matchesAt(const QString& text, qsizetype at, const QString& word)
{
    for (qsizetype i = 0; i < word.size(); ++i)
        if (asciiLower(text[at + i]) != asciiLower(word[i]))
            return false;
    return true;
}

}  // namespace

QStringList SplitWords(const QString& text)
{
    return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool IsIndexedWord(const QString& word)
{
    // Counts code points, not UTF-16 units, so a surrogate pair counts as one character.
    return word.toUcs4().size() >= kIndexedWordLength;
}

QString LikePattern(const QString& word)
{
    QString pattern = QStringLiteral("%");
    for (QChar c : word) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

QString MatchExpression(const QStringList& words)
{
    QStringList strings;
    // Words shorter than kIndexedWordLength are left out, and a double quote inside a word is
    // doubled, as FTS5 strings need.
    for (const QString& word : words)
        if (IsIndexedWord(word))
            strings << QLatin1Char('"') + QString(word).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                           QLatin1Char('"');
    return strings.join(QStringLiteral(" AND "));
}

QList<TextRange> MatchRanges(const QString& text, const QStringList& words)
{
    QList<TextRange> found;
    for (const QString& word : words) {
        // Empty words are skipped; every start position is tried, so "aa" in "aaa" is found at 0
        // and at 1.
        if (word.isEmpty())
            continue;
        for (qsizetype at = 0; at + word.size() <= text.size(); ++at)
            if (matchesAt(text, at, word))
                found.append({int(at), int(word.size())});
    }
    std::sort(found.begin(), found.end(), [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
    QList<TextRange> merged;
    for (const TextRange& r : found) {
        // Overlapping or touching ranges join: {0,2} and {1,2} become {0,3}, and {0,2} and {2,1}
        // also become {0,3}.
        if (!merged.isEmpty() && r.start <= merged.last().start + merged.last().length)
            merged.last().length = std::max(merged.last().length, r.start + r.length - merged.last().start);
        else
            merged.append(r);
    }
    return merged;
}

}  // namespace search
