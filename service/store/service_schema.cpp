/*
 * Creates the service's tables and indexes in a fixed order, each with IF NOT EXISTS. Running it
 * against an existing file adds only missing tables and indexes; existing rows stay, and an
 * existing table keeps its columns even if they differ from these. Rows refer to their garden,
 * class, message or child through plain id columns, with no foreign keys declared.
 */
#include "service/store/service_schema.h"

#include "db/db_connection.h"

#include <QStringList>

namespace service {

void createServiceSchema(CDbConnection& db)
{
    // The list is built once, on the first call. account.login is unique across all gardens.
    // child.login and password_hash may be NULL, and SQLite's UNIQUE allows many NULL logins.
    // message and notice use AUTOINCREMENT, so their ids are never reused after deletion. receiver
    // keys each message's receivers by position, which keeps their order. The message indexes
    // serve time-range scans by sender or by garden.
    static const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS garden (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                       "short_name TEXT NOT NULL, web_url TEXT NOT NULL, update_type INTEGER NOT NULL, "
                       "ftp_user TEXT NOT NULL, ftp_password TEXT NOT NULL, city TEXT NOT NULL, "
                       "state INTEGER NOT NULL, sms_total INTEGER NOT NULL, sms_sent INTEGER NOT NULL, "
                       "phone TEXT NOT NULL, last_update TEXT NOT NULL, bold INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS account (id INTEGER PRIMARY KEY, garden_id INTEGER NOT NULL, "
                       "login TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, name TEXT NOT NULL, "
                       "active_code TEXT NOT NULL, user_type INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS class (id INTEGER PRIMARY KEY, garden_id INTEGER NOT NULL, "
                       "name TEXT NOT NULL, machine_num TEXT NOT NULL, sms_total INTEGER NOT NULL, "
                       "sms_sent INTEGER NOT NULL, is_photo INTEGER NOT NULL, quality INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS teacher (id INTEGER PRIMARY KEY, garden_id INTEGER NOT NULL, "
                       "class_id INTEGER NOT NULL, login TEXT NOT NULL, name TEXT NOT NULL, mobile TEXT NOT NULL, "
                       "is_photo INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS child (id INTEGER PRIMARY KEY, garden_id INTEGER NOT NULL, "
                       "class_id INTEGER NOT NULL, name TEXT NOT NULL, seat INTEGER NOT NULL, sex INTEGER NOT NULL, "
                       "birthday TEXT NOT NULL, user_flag INTEGER NOT NULL, mobile TEXT NOT NULL, fee INTEGER NOT NULL, "
                       "login TEXT UNIQUE, password_hash TEXT, growth_open INTEGER NOT NULL, growth_done REAL NOT NULL, "
                       "new_profile INTEGER NOT NULL)"),
        // in_time is the message time text, so text order is time order
        QStringLiteral("CREATE TABLE IF NOT EXISTS message (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "garden_id INTEGER NOT NULL, sender_id INTEGER NOT NULL, sender_name TEXT NOT NULL, "
                       "text TEXT NOT NULL, in_time TEXT NOT NULL, is_sms INTEGER NOT NULL, att TEXT NOT NULL, "
                       "stype INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS message_sender ON message (sender_id, in_time)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS message_time ON message (garden_id, in_time)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS receiver (message_id INTEGER NOT NULL, position INTEGER NOT NULL, "
                       "receiver_id INTEGER NOT NULL, receiver_name TEXT NOT NULL, PRIMARY KEY (message_id, position))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS receiver_id ON receiver (receiver_id)"),
        // usage: what families and teachers did; kind is one of the ActivityKind values
        QStringLiteral("CREATE TABLE IF NOT EXISTS activity (id INTEGER PRIMARY KEY, garden_id INTEGER NOT NULL, "
                       "class_id INTEGER NOT NULL, child_id INTEGER NOT NULL, kind INTEGER NOT NULL, "
                       "at TEXT NOT NULL, note TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS activity_child ON activity (child_id, kind, at)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS notice (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "garden_id INTEGER NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL, created TEXT NOT NULL)"),
    };
    // Statements run in list order, so each index is created after its table.
    for (const QString& statement : statements)
        db.runStatement(statement);
}

}  // namespace service
