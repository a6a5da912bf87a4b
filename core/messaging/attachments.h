#pragma once
// Attachments: the rules for adding one, its stored name, and the attachment list text
// ("name|stored" entries, each followed by ":").
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace messaging {

constexpr int kMaxAttachments = 5;
constexpr qint64 kMaxAttachmentBytes = 20971520;  // 20 MiB

inline const QString kTooManyAttachmentsText = QStringLiteral("一次最多只能上传5个附件");
inline const QString kAttachmentTooLargeText = QStringLiteral("附件大小不能超过20M");
inline const QString kUnknownExtensionText = QStringLiteral("不能上传未知扩展名的文件");

// Before the file dialog: the refusal text when the list is full, else empty.
QString CheckAttachmentCount(int attachments);

// After the file is picked: the refusal text, or empty with extension set to the path's text
// from its last "." on. A file whose size cannot be read passes the size rule.
QString CheckAttachmentFile(const QString& localPath, QString& extension);

// The GUID written "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X" plus the extension; the
// extension alone for a null GUID.
QString StoredAttachmentName(const QString& extension, const QUuid& guid = QUuid::createUuid());

// "name|stored" for a picked file: its name is the last component of the local path.
QString AttachmentEntry(const QString& localPath, const QString& storedName);
// "附件(%s)" with the picked file's name.
QString AttachmentComboText(const QString& entry);
// The list as a request carries it: each entry followed by ":".
QString JoinAttachmentList(const QStringList& entries);
// A stored list split into its entries; a missing final ":" is tolerated and empty pieces are
// left out.
QStringList SplitAttachmentList(const QString& att);

// The message view's attachments: the shown name and the address of each entry with a "|", on
// the message's host in the scheme of the configured file host.
struct AttachmentLink {
    QString name;
    QString url;
};
QList<AttachmentLink> AttachmentLinks(const QString& att, const QString& httpHost, const QString& fileHost);
// "%d个"
QString AttachmentCountText(int count);

}  // namespace messaging
