#pragma once
// In-memory records of the garden tables of the local database. Field names follow the columns.
#include <QList>
#include <QString>

// Usage figures of a class or a child, as the statistics service reports them; never stored.
struct UsageRecord {
    int flowerNum = 0;
    int tUpJpgNum = 0;
    int tUpFlvNum = 0;
    int msgNum = 0;
    int loginNum = 0;
    int downNum = 0;
    int sUpNum = 0;
    int days = 0;      // since the last parent login; -1 = never
    int IsGrowth = 0;  // 1 when the growth profile is opened
};

struct UserInfo {
    int userid = 0;
    QString user;  // login name
    QString psw;
    QString ActiveCode;
    QString displayName;  // received from the server, never stored
    int GardenId = 0;
    int MessTotal = 0;
    int MessSend = 0;
    int user_type = 0;
};

struct GardenInfo {
    int GardenId = 0;
    int UpdateType = 0;
    int GardenState = 0;
    int MessTotal = 0;
    int MessHasSend = 0;
    int Bold = 0;
    QString CityName;
    QString GName;
    QString GGWebUrl;
    QString Phone;
    QString LastUpdateTime;
    QString ShortGardenName;
    QString FTP_User;
    QString FTP_Psw;
    QString FTP_Domain;
    QString Http_Domain;
};

struct BabyInfo {
    int BabyId = 0;
    int ClassId = 0;
    int GardenId = 0;
    int Sex = 0;
    int UserFlag = 0;
    QString BabyName;
    QString BabyMarchineNum;
    QString Birthday;
    QString Mobile;
    int Free = 0;
    int tpecrent = 0;  // growth-profile completion in whole percent; never stored
    bool newprofile = false;  // never stored
    UsageRecord usage;
};

struct ClassInfo {
    int ClassId = 0;
    int MessTotal = 0;
    int MessHasSend = 0;
    int IsPhoto = 0;
    int Quality = 0;
    QString ClassName;
    QString MachineNum;
    QList<BabyInfo> babies;  // ascending BabyId
    UsageRecord usage;
};

struct TeacherInfo {
    int TeacherId = 0;
    int ClassId = 0;
    int IsPhoto = 0;
    QString User;
    QString Name;
    QString Mobile;
};

// The single row of the Login table.
struct LoginSettings {
    int UseProxy = 0;
    QString ProxyAdd;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPassword;
    int LastLoginUserId = 0;
    int Auto = 0;  // remember the password
};
