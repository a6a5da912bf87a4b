/*
 * Builds a signed-in session against the demo service's sample garden, using two temporary
 * folders: one for the service data and one as the program folder. The service is started once to
 * create the sample. It is then stopped so its database can be edited directly, restarted on the
 * same data, and signed in through the program's login path. Every failing step returns false
 * through fail, which keeps the reason for error().
 */
#include "signed_in_garden.h"

#include "session/session_data.h"
#include "core/login/login_job.h"
#include "db/db_connection.h"
#include "db/db_exception.h"
#include "db/schema.h"

#include <QDir>
#include <QFile>

// Always returns false, so a caller can write return fail(...).
bool SignedInGarden::fail(const QString& why)
{
    error_ = why;
    return false;
}

bool SignedInGarden::start()
{
    if (!data_.isValid() || !program_.isValid())
        return fail(QStringLiteral("no temporary folder"));
    if (!service.start(data_.path(), {QStringLiteral("--sample"), QStringLiteral("--sample-classes"), QStringLiteral("4"),
                                      QStringLiteral("--sample-children"), QStringLiteral("8"),
                                      QStringLiteral("--sample-messages"), QStringLiteral("60")}))
        return fail(service.error());
    // The service is stopped before its database is opened for the edits below, then restarted on
    // the same data folder.
    service.stop();
    try {
        CDbConnection db;
        db.open(QDir(data_.path()).filePath(QStringLiteral("service.db")));
        // Ordering by class and then by id picks the same child each time for a given sample.
        CDbQuery first = db.runQuery(QStringLiteral("SELECT id, class_id FROM child ORDER BY class_id, id LIMIT 1"));
        if (first.atEnd())
            return fail(QStringLiteral("the sample has no children"));
        quietChild = first.intColumn(QStringLiteral("id"));
        quietClass = first.intColumn(QStringLiteral("class_id"));
        // The result set is dropped before the DELETE and UPDATE run on the same connection.
        first = CDbQuery();
        db.runStatement(QStringLiteral("DELETE FROM activity WHERE child_id = ?"), {quietChild});
        db.runStatement(QStringLiteral("UPDATE child SET growth_done = 0.999 WHERE id = ?"), {quietChild});
    } catch (const CDbException& e) {
        // Any database error during the edits becomes the error() text.
        return fail(e.errorMessage());
    }
    if (!service.start(data_.path()))
        return fail(service.error());

    session::SessionData s;
    session::resetDefaults(s);
    s.ProgramDirectory = program_.path() + QLatin1Char('/');
    s.ServiceUrl = service.url(QStringLiteral("/MasterService.asmx"));
    // the built skin pictures, so that windows look as installed
    const QDir skin(QDir(qEnvironmentVariable("PONDMERE_BIN")).filePath(QStringLiteral("skin")));
    QDir(program_.path()).mkdir(QStringLiteral("skin"));
    for (const QString& picture : skin.entryList(QDir::Files))
        QFile::copy(skin.filePath(picture), s.ProgramDirectory + QStringLiteral("skin/") + picture);
    if (!CreateDatabase(s.ProgramDirectory))
        return fail(QStringLiteral("cannot create the local database"));
    LoginJob job;
    job.user = QStringLiteral("qinghe");
    job.password = QStringLiteral("qh123456");
    job.lastUpdateTime = QStringLiteral("2009-10-10T10:10:10");
    CSocketWebservice client;
    QString failure;
    if (!SignIn(client, job, failure, s))
        return fail(failure);
    // A sign-in that succeeds but loads no classes still counts as a failure.
    if (s.ClassList.isEmpty())
        return fail(QStringLiteral("the sign-in brought no classes"));
    // The finished session data is copied in a single update, only after every step has succeeded.
    session.update([&s](session::SessionData& d) { d = s; });
    return true;
}
