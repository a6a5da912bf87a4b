/*
 * Writes and reads one garden's rows in the GardenInfo, ClassInfo, TeacherInfo and BabyInfo tables
 * on a connection the caller has opened. Each function first turns its record or list into
 * positional parameter lists, then does its database work inside guarded, so any CDbException ends
 * as a false return and a line in logDir's error log. Writes go through saveRow (update or insert
 * of one keyed row) or replaceRows (delete the garden's rows, insert the new ones). Each of these
 * holds its own transaction, so a failure rolls back everything that call changed. Reads fetch
 * columns by exact, case-sensitive name, so the names here must match the schema's spelling.
 */
#include "db/garden_store.h"

#include "db/operation.h"

using db_detail::forEachRow;
using db_detail::guarded;

bool SaveGarden(CDbConnection& connection, const QString& logDir, const GardenInfo& g)
{
    // The order of values is the order of both the UPDATE's SET list and the INSERT's column list,
    // so a field added to one statement must go to the same position here and in the other.
    const QVariantList values = {g.GardenId, g.GName,          g.GGWebUrl, g.UpdateType,  g.CityName,
                                 g.GardenState, g.MessTotal,   g.MessHasSend, g.Phone,    g.LastUpdateTime,
                                 g.ShortGardenName, g.Bold,    g.FTP_User, g.FTP_Psw,     g.FTP_Domain,
                                 g.Http_Domain};
    // The lambda captures by reference and runs before guarded returns, so values and g are still
    // alive while it works.
    return guarded(logDir, [&] {
        // The update takes 17 parameters: the 16 values, GardenId included because the SET list
        // rewrites the key to the same value, plus GardenId once more for the WHERE clause. The
        // insert takes the 16 values alone.
        db_detail::saveRow(
            connection, QStringLiteral("SELECT * FROM GardenInfo WHERE GardenId = ?"), g.GardenId,
            QStringLiteral("UPDATE  GardenInfo SET GardenId=? ,GName=? ,GGWebUrl=?, UpdateType=?, CityName=? , "
                           "GardenState=?  ,MessTotal=?, MessHasSend=? , Phone=? , LastUpdateTime=?, "
                           "ShortGardenName=? , Bold=?, FTP_User=? , FTP_Psw=? , FTP_Domain=? , Http_Domain=? "
                           "WHERE GardenId=?"),
            values + QVariantList{g.GardenId},
            QStringLiteral("INSERT INTO GardenInfo (GardenId ,GName ,GGWebUrl, UpdateType, CityName , "
                           "GardenState  ,MessTotal, MessHasSend , Phone , LastUpdateTime, ShortGardenName , "
                           "Bold, FTP_User , FTP_Psw , FTP_Domain , Http_Domain ) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            values);
    });
}

bool ReplaceClasses(CDbConnection& connection, const QString& logDir, int gardenId, const QList<ClassInfo>& classes)
{
    // Rows are built before the transaction begins, so the transaction covers only the database
    // work.
    QList<QVariantList> rows;
    // ClassInfo has no GardenId field, so the gardenId parameter fills the second column of every
    // row; the babies list and usage are not stored.
    for (const ClassInfo& c : classes)
        rows.append({c.ClassId, gardenId, c.ClassName, c.MachineNum, c.MessTotal, c.MessHasSend, c.IsPhoto, c.Quality});
    return guarded(logDir, [&] {
        // An empty classes list still runs the delete and leaves the garden with no classes. The
        // key is ClassId alone, so a ClassId still held by another garden's row makes its insert
        // fail, and the whole replacement, delete included, rolls back.
        db_detail::replaceRows(connection, QStringLiteral("Delete From ClassInfo Where GardenId=?"), gardenId,
                               QStringLiteral("INSERT INTO ClassInfo (ClassId,GardenId,ClassName,MachineNum,"
                                              "MessTotal,MessHasSend,IsPhoto,Quality) VALUES(?,?,?,?,?,?,?,?)"),
                               rows);
    });
}

bool ReplaceTeachers(CDbConnection& connection, const QString& logDir, int gardenId,
                     const QList<TeacherInfo>& teachers)
{
    QList<QVariantList> rows;
    // TeacherInfo has no GardenId field; gardenId is placed third to match the column list.
    for (const TeacherInfo& t : teachers)
        rows.append({t.TeacherId, t.ClassId, gardenId, t.User, t.Name, t.Mobile, t.IsPhoto});
    return guarded(logDir, [&] {
        db_detail::replaceRows(connection, QStringLiteral("Delete From TeacherInfo Where GardenId=?"), gardenId,
                               QStringLiteral("INSERT INTO TeacherInfo (TeacherId,ClassId,GardenId,User,Name,"
                                              "Mobile,IsPhoto) VALUES (?,?,?,?,?,?,?)"),
                               rows);
    });
}

bool ReplaceBabies(CDbConnection& connection, const QString& logDir, int gardenId, const QList<BabyInfo>& babies)
{
    QList<QVariantList> rows;
    // Any GardenId already in a BabyInfo record is ignored in favour of gardenId; tpecrent,
    // newprofile and usage are not written.
    for (const BabyInfo& b : babies)
        rows.append({b.BabyId, b.ClassId, gardenId, b.BabyName, b.BabyMarchineNum, b.Sex, b.Birthday, b.UserFlag,
                     b.Mobile, b.Free});
    return guarded(logDir, [&] {
        db_detail::replaceRows(connection, QStringLiteral("Delete From BabyInfo Where GardenId=?"), gardenId,
                               QStringLiteral("INSERT INTO BabyInfo (BabyId,ClassId,GardenId,BabyName,"
                                              "BabyMarchineNum,Sex,Birthday,UserFlag,Mobile,Free) "
                                              "VALUES (?,?,?,?,?,?,?,?,?,?)"),
                               rows);
    });
}

bool LoadGarden(CDbConnection& connection, const QString& logDir, int gardenId, GardenInfo& g)
{
    return guarded(logDir, [&] {
        // Only the first row is read. GardenId is the table's primary key, so at most one row can
        // match.
        CDbQuery q = connection.runQuery(QStringLiteral("Select * From GardenInfo Where GardenId = ?"), {gardenId});
        // With no row, g keeps every field it had and the function still returns true.
        if (!q.atEnd()) {
            // A NULL column reads as 0 or an empty string, the accessors' defaults, and overwrites
            // what g held.
            g.GardenId = q.intColumn(QStringLiteral("GardenId"));
            g.GName = q.textColumn(QStringLiteral("GName"));
            g.GGWebUrl = q.textColumn(QStringLiteral("GGWebUrl"));
            g.UpdateType = q.intColumn(QStringLiteral("UpdateType"));
            g.CityName = q.textColumn(QStringLiteral("CityName"));
            g.GardenState = q.intColumn(QStringLiteral("GardenState"));
            g.MessTotal = q.intColumn(QStringLiteral("MessTotal"));
            g.MessHasSend = q.intColumn(QStringLiteral("MessHasSend"));
            g.Phone = q.textColumn(QStringLiteral("Phone"));
            g.LastUpdateTime = q.textColumn(QStringLiteral("LastUpdateTime"));
            g.ShortGardenName = q.textColumn(QStringLiteral("ShortGardenName"));
            g.Bold = q.intColumn(QStringLiteral("Bold"));
            g.FTP_User = q.textColumn(QStringLiteral("FTP_User"));
            g.FTP_Psw = q.textColumn(QStringLiteral("FTP_Psw"));
            g.FTP_Domain = q.textColumn(QStringLiteral("FTP_Domain"));
            g.Http_Domain = q.textColumn(QStringLiteral("Http_Domain"));
        }
        // Releases the statement before guarded returns; if an exception is thrown, this line is
        // skipped.
        q.finalize();
    });
}

bool LoadTeachers(CDbConnection& connection, const QString& logDir, int gardenId, QList<TeacherInfo>& teachers)
{
    return guarded(logDir, [&] {
        // Results are appended, not assigned: entries already in teachers stay ahead of the loaded
        // ones, and a failure midway leaves the rows read so far appended.
        forEachRow(connection, QStringLiteral("Select * From TeacherInfo Where GardenId = ? order by TeacherId asc"),
                   {gardenId}, [&](const CDbQuery& q) {
                       TeacherInfo t;
                       t.TeacherId = q.intColumn(QStringLiteral("TeacherId"));
                       t.ClassId = q.intColumn(QStringLiteral("ClassId"));
                       t.IsPhoto = q.intColumn(QStringLiteral("IsPhoto"));
                       t.User = q.textColumn(QStringLiteral("User"));
                       t.Name = q.textColumn(QStringLiteral("Name"));
                       t.Mobile = q.textColumn(QStringLiteral("Mobile"));
                       teachers.append(t);
                   });
    });
}

bool LoadClasses(CDbConnection& connection, const QString& logDir, int gardenId, QList<ClassInfo>& classes)
{
    return guarded(logDir, [&] {
        // The babies list and usage of each ClassInfo stay empty; only the stored columns are
        // read.
        forEachRow(connection, QStringLiteral("Select * From ClassInfo Where GardenId = ?  order by ClassId asc"),
                   {gardenId}, [&](const CDbQuery& q) {
                       ClassInfo c;
                       c.ClassId = q.intColumn(QStringLiteral("ClassId"));
                       c.MessTotal = q.intColumn(QStringLiteral("MessTotal"));
                       c.MessHasSend = q.intColumn(QStringLiteral("MessHasSend"));
                       c.IsPhoto = q.intColumn(QStringLiteral("IsPhoto"));
                       c.Quality = q.intColumn(QStringLiteral("Quality"));
                       c.ClassName = q.textColumn(QStringLiteral("ClassName"));
                       c.MachineNum = q.textColumn(QStringLiteral("MachineNum"));
                       classes.append(c);
                   });
    });
}

bool LoadBabies(CDbConnection& connection, const QString& logDir, int classId, QList<BabyInfo>& babies)
{
    return guarded(logDir, [&] {
        // Unlike the other loads, this one filters by class, not by garden; GardenId is read back
        // from each row.
        forEachRow(connection, QStringLiteral("Select * From BabyInfo Where ClassId = ? order by BabyId asc"),
                   {classId}, [&](const CDbQuery& q) {
                       BabyInfo b;
                       b.BabyId = q.intColumn(QStringLiteral("BabyId"));
                       b.ClassId = q.intColumn(QStringLiteral("ClassId"));
                       b.GardenId = q.intColumn(QStringLiteral("GardenId"));
                       b.Sex = q.intColumn(QStringLiteral("Sex"));
                       b.UserFlag = q.intColumn(QStringLiteral("UserFlag"));
                       b.BabyName = q.textColumn(QStringLiteral("BabyName"));
                       b.BabyMarchineNum = q.textColumn(QStringLiteral("BabyMarchineNum"));
                       b.Birthday = q.textColumn(QStringLiteral("Birthday"));
                       b.Mobile = q.textColumn(QStringLiteral("Mobile"));
                       b.Free = q.intColumn(QStringLiteral("Free"));
                       babies.append(b);
                   });
    });
}
