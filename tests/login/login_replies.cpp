/*
 * Builds login reply XML by joining string literals: the account fields, with Flag filled in, sit
 * under a T root, with or without a G element describing the garden.
 */
#include "login_replies.h"

namespace login_replies {

QString reply(const QString& children)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><T>") + children + QStringLiteral("</T>");
}

namespace {

QString account(const QString& flag)
{
    // %1 is the only placeholder, so arg puts flag into Flag and leaves the rest unchanged.
    return QStringLiteral("<L>1</L><F>files.example:8080</F><V><region v=\"2.1.0.0\" lv=\"1.0.0.0\"/></V>"
                          "<C>ACT-9</C><N>王园长</N><MS>500</MS><S>12</S><GID>77</GID><UID>501</UID><Flag>%1</Flag>")
        .arg(flag);
}

}  // namespace

QString goodReply(const QString& flag)
{
    // Besides classes 20 and 10, the garden holds a teacher group for GCId 99 and a child group
    // for GCId 98 that match no C element, and child 900 has empty B and M attributes.
    return reply(account(flag) + QStringLiteral(
        "<G ID=\"77\" N=\"阳光幼儿园\" W=\"http://garden.example\" UT=\"1\" FN=\"ftpuser\" FP=\"ftp-secret\" "
        "HH=\"http.example\" FH=\"ftp.example\" CN=\"杭州\" S=\"1\" MS=\"1000\" SS=\"20\" Tel=\"0571-1234\" "
        "LUT=\"2024-05-06T07:08:09\" Bold=\"1\" SN=\"阳光\">"
        "<C Id=\"20\" N=\"大一班\" SN=\"0320\" MS=\"10\" SS=\"2\" P=\"1\" Q=\"3\"/>"
        "<C Id=\"10\" N=\"小一班\" SN=\"0312\" MS=\"11\" SS=\"1\" P=\"0\" Q=\"2\"/>"
        "<CT GCId=\"10\"><T Id=\"9\" UN=\"t9\" N=\"李老师\" M=\"13900000009\" P=\"1\"/></CT>"
        "<CT GCId=\"20\"><T Id=\"3\" UN=\"t3\" N=\"张老师\" M=\"13900000003\" P=\"0\"/></CT>"
        "<CT GCId=\"99\"><T Id=\"4\" UN=\"t4\" N=\"无班老师\" M=\"1\" P=\"0\"/></CT>"
        "<CB GCId=\"10\"><B Id=\"300\" BN=\"小红\" SN=\"12\" S=\"0\" B=\"2019-01-02\" UF=\"1\" M=\"13800000300\" Fee=\"1\"/>"
        "<B Id=\"100\" BN=\"小明\" SN=\"7\" S=\"1\" B=\"2019-03-04\" UF=\"0\" M=\"13800000100\" Fee=\"0\"/></CB>"
        "<CB GCId=\"20\"><B Id=\"200\" BN=\"小刚\" SN=\"1\" S=\"1\" B=\"2018-05-06\" UF=\"1\" M=\"13800000200\" Fee=\"0\"/></CB>"
        "<CB GCId=\"98\"><B Id=\"900\" BN=\"无班孩子\" SN=\"1\" S=\"1\" B=\"\" UF=\"0\" M=\"\" Fee=\"0\"/></CB>"
        "</G>"));
}

QString replyWithoutGarden()
{
    // Flag is fixed at "2" here; the reply carries only the account part, so it has no classes,
    // teachers or children.
    return reply(account(QStringLiteral("2")));
}

}  // namespace login_replies
