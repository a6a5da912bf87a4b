#pragma once
// The interaction history as an HTML fragment: one block per message-and-receiver row, oldest
// first, written by the XML document so every text and name is escaped on the way in.
#include <QList>
#include <QString>

namespace messaging {

// One row of the history page query: a message joined with one of its relation rows.
struct HistoryRow {
    int MsgId = 0;
    QString msginfo;
    QString intime;
    QString att;
    QString HttpHost;
    int sendid = -1;
    QString SendName;
    int Rvid = -1;
    QString RvName;
};

inline const QString kPrincipalColour = QStringLiteral("#1100ff");
inline const QString kOthersColour = QStringLiteral("#ff4444");
inline const QString kTimeColour = QStringLiteral("#ff44ff");

// The heading colour of a row: the principal's own messages stand out from the others'.
QString SenderColour(const HistoryRow& row, int principalId);

// The blocks of rows, siblings in query order. Empty elements are written with an end tag, as
// an HTML parser would otherwise leave them open and nest what follows inside them.
QString BuildHistoryFragment(const QList<HistoryRow>& rows, int principalId, const QString& fileHost);

}  // namespace messaging
