/*
 * Turns usage records into rows of display cells. Small helpers make each cell with its text, link
 * and red flags, row() puts the name and number ahead of the counts, and the two builders pick
 * headings and link rules for each view, so each row has as many cells as its headings.
 * DetailTypeOf and DetailRequestOf map a pressed cell back to a detail page and accept only links
 * the builders set.
 */
#include "core/stats/usage_table.h"

namespace stats {
namespace {

// Marks a cell that has no figure for its row; DetailRequestOf refuses it.
const QString kNotShown = QStringLiteral("--");

UsageCell countCell(int value, bool link = false)
{
    return {QString::number(value), link, value == 0};
}

// Login counts carry "次"; a zero is red except in the garden total.
UsageCell loginCell(int value, bool alwaysBlack)
{
    return {QString::number(value) + QStringLiteral("次"), false, value == 0 && !alwaysBlack};
}

UsageCell textCell(const QString& text, bool red = false, bool link = false)
{
    return {text, link, red};
}

// The counts of a row after its name and number cells.
QList<UsageCell> parentCounts(const UsageRecord& usage, bool gardenTotal, bool uploadLink)
{
    // Only the upload count can be a link; the login cell is never one.
    return {loginCell(usage.loginNum, gardenTotal), countCell(usage.downNum), countCell(usage.sUpNum, uploadLink)};
}

QList<UsageCell> teacherCounts(const UsageRecord& usage, bool mediaLinks, bool messageLink)
{
    return {countCell(usage.flowerNum), countCell(usage.tUpJpgNum, mediaLinks), countCell(usage.tUpFlvNum, mediaLinks),
            countCell(usage.msgNum, messageLink)};
}

UsageRow row(int id, int kind, const QString& name, const QString& number, const QList<UsageCell>& counts)
{
    // The name and number cells come first, so a parents' row of three counts has five cells,
    // matching the garden's five headings.
    UsageRow r{id, kind, {textCell(name), textCell(number)}};
    r.cells += counts;
    return r;
}

}  // namespace

QString LastLoginText(int days)
{
    if (days == -1)
        return QStringLiteral("未曾登录");
    if (days == 0)
        return QStringLiteral("今天");
    if (days == 1)
        return QStringLiteral("昨天");
    return QStringLiteral("%1天前").arg(days);
}

UsageTable BuildGardenTable(const UsageRecord& gardenTotal, const QList<ClassInfo>& classes, UsageView view)
{
    const bool parents = view == UsageView::Parents;
    UsageTable table;
    table.headings = {QStringLiteral("班级名称"), QStringLiteral("班级学号")};
    table.headings += parents ? QStringList{QStringLiteral("家长登录"), QStringLiteral("家长下载"), QStringLiteral("家长上传")}
                              : QStringList{QStringLiteral("得花数"), QStringLiteral("照片"), QStringLiteral("视频"),
                                            QStringLiteral("消息")};
    const auto counts = [parents](const UsageRecord& usage, bool total) {
        // The total row gets no links in either view; class rows get photo and video links only in
        // the teachers' view.
        return parents ? parentCounts(usage, total, false) : teacherCounts(usage, !total, false);
    };
    // The garden total uses id 0 and kind GardenTotalRow, which DetailRequestOf never opens.
    table.rows << row(0, GardenTotalRow, QStringLiteral("全园总计"), kNotShown, counts(gardenTotal, true));
    for (const ClassInfo& klass : classes)
        table.rows << row(klass.ClassId, ClassUsageRow, klass.ClassName, klass.MachineNum, counts(klass.usage, false));
    return table;
}

UsageTable BuildClassTable(const ClassInfo& klass, UsageView view)
{
    UsageTable table;
    if (view == UsageView::Parents) {
        table.headings = {QStringLiteral("孩子姓名"), QStringLiteral("孩子学号"), QStringLiteral("家长登录"),
                          QStringLiteral("家长下载"), QStringLiteral("家长上传"), QStringLiteral("最后登录"),
                          QStringLiteral("成长档案")};
        // Three counts plus two placeholder cells give seven cells for the seven headings.
        table.rows << row(klass.ClassId, ClassUsageRow, QStringLiteral("全班总计"), kNotShown,
                          parentCounts(klass.usage, false, false) + QList<UsageCell>{textCell(kNotShown), textCell(kNotShown)});
        for (const BabyInfo& baby : klass.babies) {
            const UsageRecord& usage = baby.usage;
            // Child rows link their upload count. A child who never logged in (days -1) gets a red
            // last-login cell, and the growth cell is always red and never a link.
            table.rows << row(baby.BabyId, ChildUsageRow, baby.BabyName, baby.BabyMarchineNum,
                              parentCounts(usage, false, true) +
                                  QList<UsageCell>{textCell(LastLoginText(usage.days), usage.days == -1),
                                                   textCell(usage.IsGrowth == 1 ? QStringLiteral("开通")
                                                                                : QStringLiteral("未开通"),
                                                            true)});
        }
        return table;
    }
    table.headings = {QStringLiteral("孩子名称"), QStringLiteral("孩子学号"), QStringLiteral("得花数"),
                      QStringLiteral("照片"), QStringLiteral("视频"), QStringLiteral("消息"),
                      QStringLiteral("成长档案")};
    // In the teachers' view even the class total links its photos and videos.
    table.rows << row(klass.ClassId, ClassUsageRow, QStringLiteral("全班总计"), kNotShown,
                      teacherCounts(klass.usage, true, false) + QList<UsageCell>{textCell(kNotShown)});
    // The growth figure is shown as a percentage and made a link, but its heading has no detail
    // page, so DetailRequestOf returns nullopt for it.
    for (const BabyInfo& baby : klass.babies)
        table.rows << row(baby.BabyId, ChildUsageRow, baby.BabyName, baby.BabyMarchineNum,
                          teacherCounts(baby.usage, true, true) +
                              QList<UsageCell>{textCell(QStringLiteral("%1%").arg(baby.tpecrent), false, true)});
    return table;
}

int DetailTypeOf(const QString& heading)
{
    static const QStringList kDetailHeadings = {QStringLiteral("家长下载"), QStringLiteral("家长上传"),
                                                QStringLiteral("照片"), QStringLiteral("视频"), QStringLiteral("消息")};
    // The position in kDetailHeadings is the detail type: 家长上传 gives 1, and 得花数 is absent and
    // gives -1.
    return int(kDetailHeadings.indexOf(heading));
}

std::optional<UsageDetailRequest> DetailRequestOf(const QString& heading, const UsageCell& cell, int rowId,
                                                  int rowKind, const UsageRange& range)
{
    // Rules out plain cells and the garden total row, whose kind is 0.
    if (!cell.link || rowKind <= GardenTotalRow)
        return std::nullopt;
    // A zero or placeholder text means there is nothing behind the link.
    if (cell.text == u"0" || cell.text == u"0次" || cell.text == kNotShown)
        return std::nullopt;
    const int type = DetailTypeOf(heading);
    if (type < 0)
        return std::nullopt;
    return UsageDetailRequest{rowId, rowKind, type, range};
}

}  // namespace stats
