/*
 * Parses the XML reply of the login call and stores it. It checks the root and the result flag,
 * then reads the file host, the announced version, the user and, when a garden element is present,
 * its classes, teachers and children. Each part is saved to the local database before it is put
 * into the session values. Without a garden element, the garden data is loaded from the database
 * instead. The login settings are saved last. One CXmlDocument cursor is shared by every step, so
 * the steps restart or enter and leave children in a fixed order.
 */
#include "core/login/login_reply.h"

#include "session/server_settings.h"
#include "http/host_address.h"
#include "db/db_connection.h"
#include "db/garden_store.h"
#include "db/login_store.h"
#include "net/error_log.h"
#include "net/xml/xml_document.h"

#include <algorithm>
#include <optional>

namespace {

const QString kMalformedReply = QStringLiteral("返回信息不正确,详细信息：\r\n");

// A number of the reply: absent or empty reads 0; anything but a whole number is refused, so
// that a damaged reply never turns into ids that happen to be 0.
std::optional<int> number(const QString& text)
{
    // An absent attribute and an empty text both arrive here as an empty string. "12" gives 12, ""
    // gives 0, and "1a" gives nullopt.
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

template <class Record>
void sortById(QList<Record>& list, int Record::*id)
{
    // A stable sort keeps records with equal ids in the order they had in the reply.
    std::stable_sort(list.begin(), list.end(), [id](const Record& a, const Record& b) { return a.*id < b.*id; });
}

class LoginReply {
public:
    // text_ refers to the caller's reply string, so that string must outlive this object. It is
    // used only to quote the reply in the malformed-reply message.
    LoginReply(const QString& reply, session::SessionData& state, CDbConnection& db)
        : doc_(reply), text_(reply), s_(state), db_(db), logDir_(state.ProgramDirectory)
    {
    }

    bool process(QString& errorText);

private:
    bool readUser();
    bool readGarden();
    bool readClasses(QList<ClassInfo>& classes);
    bool readTeachers(const QList<ClassInfo>& classes, QList<TeacherInfo>& teachers);
    bool readBabies(QList<ClassInfo>& classes, QList<BabyInfo>& all);
    bool loadLocalCopy(QString& errorText);

    // The current child's attribute as a number; false (and failed_ set) when it is not one.
    int attributeNumber(const char* name)
    {
        // A bad number still yields 0, so a step keeps reading to the end and checks failed_ once
        // before saving.
        const std::optional<int> value = number(doc_.ChildAttribute(QLatin1String(name)));
        if (!value)
            failed_ = true;
        return value.value_or(0);
    }
    QString attribute(const char* name) const { return doc_.ChildAttribute(QLatin1String(name)); }
    static const ClassInfo* classById(const QList<ClassInfo>& classes, int id)
    {
        for (const ClassInfo& c : classes)
            if (c.ClassId == id)
                return &c;
        return nullptr;
    }

    CXmlDocument doc_;
    const QString& text_;
    session::SessionData& s_;
    CDbConnection& db_;
    QString logDir_;
    bool failed_ = false;
};

bool LoginReply::process(QString& errorText)
{
    // The reply must parse and contain a "T" element before anything is read or stored.
    if (!doc_.WellFormed() || !doc_.FindElement(u"T")) {
        errorText = kMalformedReply + text_;
        WriteErrorLog(s_.ProgramDirectory, errorText);
        return false;
    }

    // A result child "L" other than "1" means the service refused the login. The refusal text
    // comes from "M"; without "M" errorText is empty. A reply with no "L" at all goes on as a
    // success.
    if (doc_.FindChild(u"L") && doc_.ChildText() != QLatin1String("1")) {
        errorText = doc_.FindChild(u"M") ? doc_.ChildText() : QString();
        return false;
    }

    // The child search is restarted before each section, because the previous section's search
    // moved past children.
    doc_.RestartChildren();
    // The configured host, with its port, is used as given when the reply has no "F". Otherwise
    // "F" is put into that host's scheme.
    const QString configuredFileHost = session::hostWithPort(session::readServerSettings(s_.ProgramDirectory).fileHost);
    if (doc_.FindChild(u"F"))
        s_.FileHost = http::inSchemeOf(doc_.ChildText(), configuredFileHost);
    else
        s_.FileHost = configuredFileHost;

    doc_.RestartChildren();
    // Without "V" or its "region" child, ServerVersion keeps the value it had in the snapshot.
    if (doc_.FindChild(u"V")) {
        doc_.EnterChild();
        if (doc_.FindChild(u"region"))
            s_.ServerVersion = attribute("v");
        doc_.LeaveToParent();
    }

    doc_.RestartChildren();
    if (!readUser()) {
        errorText = QStringLiteral("处理用户信息出错");
        return false;
    }

    // The lists are emptied first, so a failure in the garden part leaves them empty rather than
    // holding a previous garden's entries.
    s_.ClassList.clear();
    s_.TeacherList.clear();
    doc_.RestartChildren();
    if (doc_.FindChild(u"G")) {
        if (!readGarden()) {
            errorText = QStringLiteral("处理幼儿园信息出错");
            return false;
        }
        doc_.EnterChild();
        QList<ClassInfo> classes;
        if (!readClasses(classes)) {
            errorText = QStringLiteral("处理班级信息出错");
            return false;
        }
        // ClassList is set before the teachers are read and set again after the children are
        // filled in. A failure in the children step therefore leaves the classes in the session
        // without their children.
        s_.ClassList = classes;
        QList<TeacherInfo> teachers;
        if (!readTeachers(classes, teachers)) {
            errorText = QStringLiteral("处理老师信息出错");
            return false;
        }
        s_.TeacherList = teachers;
        QList<BabyInfo> babies;
        if (!readBabies(classes, babies)) {
            errorText = QStringLiteral("处理老师信息出错");
            return false;
        }
        s_.ClassList = classes;
        doc_.LeaveToParent();
    } else if (!loadLocalCopy(errorText)) {
        return false;
    }

    LoginSettings settings;
    settings.UseProxy = s_.UseProxy;
    settings.ProxyAdd = s_.ProxyAdd;
    settings.ProxyPort = s_.ProxyPort;
    settings.ProxyUser = s_.ProxyUser;
    // the proxy password is kept in the credential store, not here
    settings.LastLoginUserId = s_.CurrentUser.userid;
    settings.Auto = s_.RememberPassword;
    if (!SaveLoginSettings(db_, logDir_, settings)) {
        errorText = QStringLiteral("处理登录信息失败");
        return false;
    }
    return true;
}

bool LoginReply::readUser()
{
    // Starting from the current user keeps any field whose child is absent from the reply.
    UserInfo user = s_.CurrentUser;
    bool ok = true;
    auto text = [&](const char16_t* name, QString& field) {
        if (doc_.FindChild(QStringView(name)))
            field = doc_.ChildText();
    };
    auto num = [&](const char16_t* name, int& field) {
        if (!doc_.FindChild(QStringView(name)))
            return;
        const std::optional<int> value = number(doc_.ChildText());
        // A bad number does not stop the reading: the field keeps its old value, and the step
        // fails once all children have been looked at.
        ok = ok && value.has_value();
        field = value.value_or(field);
    };
    text(u"C", user.ActiveCode);
    text(u"N", user.displayName);
    num(u"MS", user.MessTotal);
    num(u"S", user.MessSend);
    num(u"GID", user.GardenId);
    doc_.FindChild(u"V");  // only moves the search on
    num(u"UID", user.userid);
    num(u"Flag", user.user_type);
    // A Flag that is absent, empty or "0" leaves user_type at 0, which is turned into 4.
    if (user.user_type == 0)
        user.user_type = 4;
    if (!ok)
        return false;

    // the password is kept in the credential store when it is remembered, never in the database
    UserInfo stored = user;
    stored.psw.clear();
    if (!SaveUserInfo(db_, logDir_, stored))
        return false;
    // The session gets the user with the password only after the database save, which stores the
    // user without it, has succeeded.
    s_.CurrentUser = user;
    return true;
}

bool LoginReply::readGarden()
{
    // failed_ is reset at the start of each step, so a bad number seen in one step never fails a
    // later one.
    failed_ = false;
    GardenInfo g;
    g.GardenId = attributeNumber("ID");
    g.GName = attribute("N");
    g.GGWebUrl = attribute("W");
    g.UpdateType = attributeNumber("UT");
    g.FTP_User = attribute("FN");
    // FP, the garden's FTP password, is not kept: nothing uses it
    g.Http_Domain = attribute("HH");
    g.FTP_Domain = attribute("FH");
    g.CityName = attribute("CN");
    g.GardenState = attributeNumber("S");
    g.MessTotal = attributeNumber("MS");
    g.MessHasSend = attributeNumber("SS");
    g.Phone = attribute("Tel");
    g.LastUpdateTime = attribute("LUT");
    g.Bold = attributeNumber("Bold");
    g.ShortGardenName = attribute("SN");
    // A single non-numeric attribute, for example UT="x", prevents the garden from being saved at
    // all.
    if (failed_ || !SaveGarden(db_, logDir_, g))
        return false;
    s_.CurrentGarden = g;
    return true;
}

bool LoginReply::readClasses(QList<ClassInfo>& classes)
{
    failed_ = false;
    // This runs inside "G" after EnterChild, so only the garden's own "C" children are read as
    // classes.
    while (doc_.FindChild(u"C")) {
        ClassInfo c;
        c.ClassId = attributeNumber("Id");
        c.ClassName = attribute("N");
        c.MachineNum = attribute("SN");
        c.MessTotal = attributeNumber("MS");
        c.MessHasSend = attributeNumber("SS");
        c.IsPhoto = attributeNumber("P");
        c.Quality = attributeNumber("Q");
        classes.append(c);
    }
    // The classes are stored in reply order; only the in-memory list is sorted, and only after the
    // save.
    if (failed_ || !ReplaceClasses(db_, logDir_, s_.CurrentGarden.GardenId, classes))
        return false;
    sortById(classes, &ClassInfo::ClassId);
    return true;
}

bool LoginReply::readTeachers(const QList<ClassInfo>& classes, QList<TeacherInfo>& teachers)
{
    failed_ = false;
    doc_.RestartChildren();
    while (doc_.FindChild(u"CT")) {
        // A "CT" block whose GCId matches no class is skipped whole, and its teachers are never
        // entered.
        const ClassInfo* owner = classById(classes, attributeNumber("GCId"));
        if (!owner)
            continue;
        doc_.EnterChild();
        while (doc_.FindChild(u"T")) {
            TeacherInfo t;
            t.TeacherId = attributeNumber("Id");
            t.User = attribute("UN");
            t.Name = attribute("N");
            t.Mobile = attribute("M");
            t.IsPhoto = attributeNumber("P");
            // Each teacher takes the id of the class it matched, not a value from its own
            // attributes.
            t.ClassId = owner->ClassId;
            teachers.append(t);
        }
        doc_.LeaveToParent();
    }
    if (failed_ || !ReplaceTeachers(db_, logDir_, s_.CurrentGarden.GardenId, teachers))
        return false;
    sortById(teachers, &TeacherInfo::TeacherId);
    return true;
}

bool LoginReply::readBabies(QList<ClassInfo>& classes, QList<BabyInfo>& all)
{
    failed_ = false;
    doc_.RestartChildren();
    while (doc_.FindChild(u"CB")) {
        const int classId = attributeNumber("GCId");
        // A mutable iterator lets the children be added to their class inside the list passed in,
        // as well as to all.
        auto owner = std::find_if(classes.begin(), classes.end(), [&](const ClassInfo& c) { return c.ClassId == classId; });
        if (owner == classes.end())
            continue;
        doc_.EnterChild();
        while (doc_.FindChild(u"B")) {
            BabyInfo b;
            b.BabyId = attributeNumber("Id");
            b.BabyName = attribute("BN");
            b.Sex = attributeNumber("S");
            b.Birthday = attribute("B");
            b.UserFlag = attributeNumber("UF");
            b.Mobile = attribute("M");
            b.Free = attributeNumber("Fee");
            const QString seat = attribute("SN");
            const int seatNumber = attributeNumber("SN");
            // The seat is padded to two digits after the class's machine number. For machine "A1",
            // seat "7" gives "A107" and seat "12" gives "A112". An empty seat reads as 0 and gives
            // "A10".
            b.BabyMarchineNum = owner->MachineNum + (seatNumber < 10 ? QStringLiteral("0") : QString()) + seat;
            b.ClassId = owner->ClassId;
            b.GardenId = s_.CurrentGarden.GardenId;
            owner->babies.append(b);
            all.append(b);
        }
        doc_.LeaveToParent();
    }
    if (failed_ || !ReplaceBabies(db_, logDir_, s_.CurrentGarden.GardenId, all))
        return false;
    // Each class's children are sorted by id; all keeps reply order for the save above.
    for (ClassInfo& c : classes)
        sortById(c.babies, &BabyInfo::BabyId);
    return true;
}

// Fills the garden, teachers, classes and each class's children from the database. A step that
// fails leaves the values set by the steps before it.
bool LoginReply::loadLocalCopy(QString& errorText)
{
    GardenInfo garden;
    garden.GardenId = s_.CurrentUser.GardenId;
    if (!LoadGarden(db_, logDir_, garden.GardenId, garden)) {
        errorText = QStringLiteral("获取幼儿园信息出错");
        return false;
    }
    s_.CurrentGarden = garden;
    QList<TeacherInfo> teachers;
    if (!LoadTeachers(db_, logDir_, garden.GardenId, teachers)) {
        errorText = QStringLiteral("获取老师信息出错");
        return false;
    }
    s_.TeacherList = teachers;
    QList<ClassInfo> classes;
    if (!LoadClasses(db_, logDir_, garden.GardenId, classes)) {
        errorText = QStringLiteral("获取班级信息出错");
        return false;
    }
    for (ClassInfo& c : classes) {
        if (!LoadBabies(db_, logDir_, c.ClassId, c.babies)) {
            // The classes loaded so far are kept in the session, including those whose children
            // were not loaded.
            s_.ClassList = classes;
            errorText = QStringLiteral("获取孩子信息出错");
            return false;
        }
    }
    s_.ClassList = classes;
    return true;
}

}  // namespace

// Opens the database named by the session's config path for the whole parse. A database exception
// is logged and returns false with errorText left empty.
bool ProcessLoginReply(const QString& reply, QString& errorText, session::SessionData& state)
{
    errorText.clear();
    try {
        CDbConnection db;
        db.open(state.configPath());
        const bool ok = LoginReply(reply, state, db).process(errorText);
        db.close();
        return ok;
    } catch (const CDbException& e) {
        WriteErrorLog(state.ProgramDirectory, e.errorMessage());
        return false;
    }
}
