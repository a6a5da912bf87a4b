/*
 * Applies the attachment rules and converts between a picked file, its stored name, its
 * "name|stored" entry and the ":"-joined list. Entries made by AttachmentEntry are joined by
 * JoinAttachmentList for a request and split back by SplitAttachmentList. AttachmentLinks reads a
 * stored list straight into names and addresses.
 */
#include "core/messaging/attachments.h"

#include "http/host_address.h"

#include <QFileInfo>

namespace messaging {

QString CheckAttachmentCount(int attachments)
{
    // The check runs before a file is added, so with 5 entries already listed the sixth is
    // refused.
    return attachments >= kMaxAttachments ? kTooManyAttachmentsText : QString();
}

QString CheckAttachmentFile(const QString& localPath, QString& extension)
{
    const QFileInfo info(localPath);
    // A file that does not exist skips the size rule and goes on to the extension check.
    if (info.exists() && info.size() > kMaxAttachmentBytes)
        return kAttachmentTooLargeText;
    const qsizetype dot = localPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return kUnknownExtensionText;
    // For "D:/docs/plan.v2.txt" the extension is ".txt", with the dot included.
    extension = localPath.mid(dot);
    return {};
}

QString StoredAttachmentName(const QString& extension, const QUuid& guid)
{
    if (guid.isNull())
        return extension;
    QString text = QString::asprintf("%08X-%04X-%04x-", guid.data1, guid.data2, guid.data3);
    // The hyphen before byte 2 splits data4 into a group of two bytes and a group of six.
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            text += QLatin1Char('-');
        text += QString::asprintf("%02X", guid.data4[i]);
    }
    return text + extension;
}

QString AttachmentEntry(const QString& localPath, const QString& storedName)
{
    return QFileInfo(localPath).fileName() + QLatin1Char('|') + storedName;
}

QString AttachmentComboText(const QString& entry)
{
    return QStringLiteral("附件(%1)").arg(entry.section(QLatin1Char('|'), 0, 0));
}

QString JoinAttachmentList(const QStringList& entries)
{
    QString att;
    for (const QString& entry : entries)
        att += entry + QLatin1Char(':');
    return att;
}

QStringList SplitAttachmentList(const QString& att)
{
    return att.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QList<AttachmentLink> AttachmentLinks(const QString& att, const QString& httpHost, const QString& fileHost)
{
    QList<AttachmentLink> links;
    // Pieces without a "|" are skipped, including the empty piece after the final ":".
    for (const QString& piece : att.split(QLatin1Char(':'))) {
        const qsizetype bar = piece.indexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        links.append({piece.left(bar), http::hostUrl(http::inSchemeOf(httpHost, fileHost),
                                                     QStringLiteral("/Attachments/") + piece.mid(bar + 1))});
    }
    return links;
}

QString AttachmentCountText(int count)
{
    return QStringLiteral("%1个").arg(count);
}

}  // namespace messaging
