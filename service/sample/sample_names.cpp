/*
 * Makes the sample's names and codes from fixed character lists and the shared random: child and
 * adult names of a surname plus one or two characters, eleven-digit mobile numbers, class names by
 * grade, and stored file names in a GUID-like hex layout.
 */
#include "service/sample/sample_names.h"

namespace service {
namespace {

const QStringList kSurnames = QStringLiteral(
    "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 董 袁 潘 于 蒋 蔡 "
    "余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 石 廖 贾 夏 韦 付 方 白 邹 孟 熊 秦 邱 江 尹 薛 欧阳 司马")
    .split(u' ');
// Some characters appear more than once and so come up more often.
const QStringList kChildChars = QStringLiteral(
    "子 涵 梓 轩 宇 浩 欣 怡 一 诺 思 雨 佳 琪 皓 然 沐 晨 若 汐 嘉 懿 俊 熙 语 桐 可 馨 瑞 泽 晓 萌 天 佑 乐 安 "
    "明 轩 心 悦 诗 彤 铭 睿 子 墨 依 依 星 辰 书 瑶 博 文 艺 菲 家 豪 雅 静 宸 逸 昊 天 芊 芊 煜 城 可 欣 朵 朵")
    .split(u' ');
const QStringList kAdultChars = QStringLiteral(
    "丽 娟 敏 静 秀 英 华 慧 巧 美 娜 芳 燕 霞 玲 红 梅 琳 洁 婷 雪 倩 颖 晶 丹 蕾 薇 宁 莉 萍 军 伟 强 磊 涛 斌")
    .split(u' ');
const QStringList kGrades = {QStringLiteral("托"), QStringLiteral("小"), QStringLiteral("中"), QStringLiteral("大")};
const QString kDigits = QStringLiteral("〇一二三四五六七八九");

// Handles 0 to 99: 7 gives 七, 12 gives 十二, 20 gives 二十 and 35 gives 三十五.
QString chineseNumber(int n)
{
    if (n < 10)
        return kDigits.mid(n, 1);
    if (n < 20)
        return QStringLiteral("十") + (n % 10 ? kDigits.mid(n % 10, 1) : QString());
    return kDigits.mid(n / 10, 1) + QStringLiteral("十") + (n % 10 ? kDigits.mid(n % 10, 1) : QString());
}

}  // namespace

QString sampleChildName(SampleRandom& random)
{
    QString name = random.pick(kSurnames) + random.pick(kChildChars);
    if (random.chance(75))
        name += random.pick(kChildChars);
    return name;
}

QString sampleAdultName(SampleRandom& random)
{
    QString name = random.pick(kSurnames) + random.pick(kAdultChars);
    if (random.chance(50))
        name += random.pick(kAdultChars);
    return name;
}

QString sampleMobile(SampleRandom& random)
{
    // A three-digit prefix plus eight random digits makes eleven digits.
    static const QStringList prefixes = QStringLiteral("135 136 137 138 139 150 151 158 159 186 187 188 189").split(u' ');
    QString mobile = random.pick(prefixes);
    for (int i = 0; i < 8; ++i)
        mobile += QChar(u'0' + random.below(10));
    return mobile;
}

QString sampleClassName(int index, int classes)
{
    // the oldest three grades hold most classes; a nursery class only in bigger gardens
    const int grades = classes >= 8 ? 4 : 3;
    const int perGrade = (classes + grades - 1) / grades;
    const int grade = index / perGrade + (grades == 4 ? 0 : 1);
    return kGrades[grade] + chineseNumber(index % perGrade + 1) + QStringLiteral("班");
}

QString sampleStoredName(SampleRandom& random, const QString& extension)
{
    const uint64_t a = random.next();
    const uint64_t b = random.next();
    // Groups of 8, 4, 4, 4 and 12 hex digits from two draws: a fills the first three groups and b
    // the last two.
    QString text = QString::asprintf("%08X-%04X-%04x-", unsigned(a >> 32), unsigned((a >> 16) & 0xFFFF),
                                     unsigned(a & 0xFFFF));
    for (int i = 0; i < 8; ++i) {
        text += QString::asprintf("%02X", unsigned((b >> (56 - 8 * i)) & 0xFF));
        if (i == 1)
            text += u'-';
    }
    return text + extension;
}

}  // namespace service
