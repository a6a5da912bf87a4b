/*
 * Reads and writes the sign-in data in the config database. The three loads open their own
 * CDbConnection on programDirectory's config file and read at most the first result row. Each load
 * releases its statement before closing the connection the statement belongs to. The two saves
 * work on the caller's connection. Every body runs inside guarded, so a CDbException becomes
 * false; the loads that pass an empty logDir are the silent ones.
 */
#include "db/login_store.h"

#include "db/operation.h"

using db_detail::guarded;

bool LoadLoginSettings(const QString& programDirectory, LoginSettings& out)
{
    return guarded(QString(), [&] {
        CDbConnection connection;
        db_detail::openConfig(connection, programDirectory);
        // The schema creates Login with one row, so only the first row is read.
        CDbQuery query = connection.runQuery(QStringLiteral("SELECT * FROM Login"));
        if (!query.atEnd()) {
            out.UseProxy = query.intColumn(QStringLiteral("UseProxy"));
            out.ProxyAdd = query.textColumn(QStringLiteral("ProxyAdd"));
            out.ProxyPassword = query.textColumn(QStringLiteral("ProxyPassword"));
            out.ProxyUser = query.textColumn(QStringLiteral("ProxyUser"));
            out.ProxyPort = query.textColumn(QStringLiteral("ProxyPort"));
            out.LastLoginUserId = query.intColumn(QStringLiteral("LastLoginUserId"));
            out.Auto = query.intColumn(QStringLiteral("Auto"));
        }
        query.finalize();
        connection.close();
    });
}

bool LoadLastUser(const QString& programDirectory, int userId, UserInfo& user, QString& gardenName)
{
    return guarded(QString(), [&] {
        CDbConnection connection;
        db_detail::openConfig(connection, programDirectory);
        CDbQuery query = connection.runQuery(
            QStringLiteral("select * from UserInfo u left join gardeninfo g on u.gardenid = g.gardenid where u.userid=?"),
            {userId});
        if (!query.atEnd()) {
            user.user = query.textColumn(QStringLiteral("user"));
            user.psw = query.textColumn(QStringLiteral("psw"));
            // GName comes from the left join. An account without a matching garden row gets NULL
            // there, so gardenName is set to an empty string rather than left alone.
            gardenName = query.textColumn(QStringLiteral("GName"));
        }
        query.finalize();
        connection.close();
    });
}

bool LoadLastUpdateTime(const QString& programDirectory, const QString& userName, QString& lastUpdateTime)
{
    const QString never = QStringLiteral("2009-10-10T10:10:10");
    return guarded(programDirectory, [&] {
        CDbConnection connection;
        db_detail::openConfig(connection, programDirectory);
        CDbQuery query = connection.runQuery(
            QStringLiteral("select LastUpdateTime from GardenInfo where GardenId in "
                           "(select GardenId from UserInfo where user=?)"),
            {userName});
        // A NULL LastUpdateTime also yields never, through textColumn's default. When several
        // gardens match, only the first row counts.
        QString stored = query.atEnd() ? never : query.textColumn(QStringLiteral("LastUpdateTime"), never);
        query.finalize();
        connection.close();
        // An empty stored value also becomes never; otherwise "2010-01-02 03:04:05" becomes
        // "2010-01-02T03:04:05". The output is assigned last, so a failure leaves it unchanged.
        lastUpdateTime = stored.isEmpty() ? never : stored.replace(QLatin1Char(' '), QLatin1Char('T'));
    });
}

bool SaveLoginSettings(CDbConnection& connection, const QString& logDir, const LoginSettings& settings)
{
    return guarded(logDir, [&] {
        // There is no WHERE clause, so every row of Login is overwritten. With an empty table
        // nothing is written, yet true is returned.
        connection.runStatement(QStringLiteral("Update Login Set UseProxy=?,ProxyAdd=?,ProxyPort=?,ProxyUser=?,"
                                               "ProxyPassword=?,LastLoginUserId=?,Auto=? "),
                                {settings.UseProxy, settings.ProxyAdd, settings.ProxyPort, settings.ProxyUser,
                                 settings.ProxyPassword, settings.LastLoginUserId, settings.Auto});
    });
}

bool SaveUserInfo(CDbConnection& connection, const QString& logDir, const UserInfo& user)
{
    return guarded(logDir, [&] {
        // username is written as a single blank in both statements and takes no parameter. The
        // update has nine parameters (userid again for the WHERE), the insert eight.
        db_detail::saveRow(
            connection, QStringLiteral("SELECT * FROM UserInfo WHERE userid = ?"), user.userid,
            QStringLiteral("UPDATE  UserInfo SET userid=?,user=?,psw=?,ActiveCode=?,username=' ',GardenId=? ,"
                           "MessTotal=?,MessSend=?, user_type=? WHERE userid=?"),
            {user.userid, user.user, user.psw, user.ActiveCode, user.GardenId, user.MessTotal, user.MessSend,
             user.user_type, user.userid},
            QStringLiteral("INSERT INTO UserInfo (userid ,user ,psw, ActiveCode,username,GardenId,MessTotal,"
                           "MessSend,user_type)VALUES (?,?,?,?,' ',?,?,?,?)"),
            {user.userid, user.user, user.psw, user.ActiveCode, user.GardenId, user.MessTotal, user.MessSend,
             user.user_type});
    });
}
