#pragma once
// The words of a search and how each reaches SQL: as a LIKE pattern, and, when long enough, as
// a string of the trigram index. Every character is searched as itself.
#include <QList>
#include <QString>
#include <QStringList>

namespace search {

// Words this long (in characters) or longer can be looked up in the trigram index; shorter
// ones are only matched by LIKE.
constexpr int kIndexedWordLength = 3;

// The words of the typed text, split at white space (the ideographic space too).
QStringList SplitWords(const QString& text);

bool IsIndexedWord(const QString& word);

// "%word%" with "\", "%" and "_" escaped for LIKE ... ESCAPE '\'.
QString LikePattern(const QString& word);

// Every indexed word as a quoted FTS5 string, all required; empty when no word is long enough.
QString MatchExpression(const QStringList& words);

// Where the words occur in text as LIKE finds them (ASCII letters in either case): sorted,
// overlapping and touching places merged.
struct TextRange {
    int start = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};
QList<TextRange> MatchRanges(const QString& text, const QStringList& words);

}  // namespace search
