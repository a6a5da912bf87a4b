/*
 * Reads test commands line by line on a detached thread and parses each one with runCommand. A
 * command either changes the shared FaultInjector or calls quit, and its one-line answer is
 * written back. The thread ends at end of input or after a quit that was answered ok.
 */
#include "service/control_channel.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <thread>

namespace service {
namespace {

QString runCommand(const QString& line, FaultInjector& faults, const std::function<void()>& quit)
{
    // Runs of spaces count as one separator. Each command needs its exact word count, so "clear
    // now" is an unknown command.
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("error: empty command");
    if (words[0] == u"clear" && words.size() == 1) {
        faults.clear();
        return QStringLiteral("ok");
    }
    if (words[0] == u"quit" && words.size() == 1) {
        quit();
        return QStringLiteral("ok");
    }
    if (words[0] == u"fault" && words.size() >= 3 && words.size() <= 5) {
        const std::optional<FaultMode> mode = parseFaultMode(words[2]);
        if (!mode)
            return QStringLiteral("error: unknown mode ") + words[2];
        // The defaults are no delay and every request; "fault download cut 0 2" cuts only the next
        // two downloads.
        FaultPlan plan{*mode, 0, -1, {}};
        bool ok = true;
        if (words.size() >= 4)
            plan.delayMs = words[3].toInt(&ok);
        if (ok && words.size() == 5)
            plan.times = words[4].toInt(&ok);
        // A count of zero or below -1 is refused. With -1 the plan stays until clear or until a
        // new plan is set for the same key.
        if (!ok || plan.delayMs < 0 || plan.times == 0 || plan.times < -1)
            return QStringLiteral("error: bad number");
        faults.set(words[1], plan);
        return QStringLiteral("ok");
    }
    if (words[0] == u"answer" && (words.size() == 3 || words.size() == 4)) {
        QFile file(words[2]);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("error: cannot read ") + words[2];
        // The file is read once, when the command runs, so later edits to it do not reach
        // requests.
        FaultPlan plan{FaultMode::Answer, 0, -1, QString::fromUtf8(file.readAll())};
        bool ok = true;
        if (words.size() == 4)
            plan.times = words[3].toInt(&ok);
        if (!ok || plan.times == 0 || plan.times < -1)
            return QStringLiteral("error: bad number");
        faults.set(words[1], plan);
        return QStringLiteral("ok");
    }
    return QStringLiteral("error: unknown command");
}

}  // namespace

void startControlChannel(FaultInjector& faults, std::function<void()> quit)
{
    // faults is held by reference, so the injector must outlive this thread.
    std::thread([&faults, quit = std::move(quit)] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString answer = runCommand(QString::fromStdString(line).trimmed(), faults, quit);
            // endl flushes, so a test waiting for the answer gets it before it sends the next
            // command.
            std::cout << answer.toStdString() << std::endl;
            if (answer == u"ok" && line.rfind("quit", 0) == 0)
                break;
        }
    }).detach();
}

}  // namespace service
