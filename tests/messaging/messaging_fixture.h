#pragma once
// A program directory with a fresh config, replies written as the message service writes them,
// and direct reads of the message tables.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

struct ReplyRow {
    QString MsgId;
    QString InTime;
    QString MsgInfo;
    QString IsSms = QStringLiteral("0");
    QString Att;
    QString sType = QStringLiteral("3");
    QString HttpHost = QStringLiteral("files.example");
    QString SendId = QStringLiteral("900");
    QString SendName = QStringLiteral("王老师");
    QString RvId;
    QString RvName;
};

// "<REGION><row>…</row>…</REGION>" with every text escaped.
QString MessageReply(const QList<ReplyRow>& rows);

// The column named v of every row of a query on the local database of a program directory.
QStringList QueryColumn(const QString& programDirectory, const QString& sql, const QVariantList& values = {});

class MessagingDir {
public:
    MessagingDir();
    bool isValid() const { return valid_; }
    QString path() const { return dir_.path() + QLatin1Char('/'); }

    // Stores the reply as a fetch would; false when the store failed.
    bool store(const QList<ReplyRow>& rows, int gardenId = 7);
    // The column named v of every row, as text.
    QStringList column(const QString& sql, const QVariantList& values = {}) const;
    QString value(const QString& sql, const QVariantList& values = {}) const;
    void run(const QString& sql, const QVariantList& values = {}) const;

private:
    QTemporaryDir dir_;
    bool valid_ = false;
};
