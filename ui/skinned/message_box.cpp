/*
 * Routes every message box through one replaceable handler that is held under a mutex; messageBox
 * packs its arguments into a request for ask. With no handler installed, the box is printed to
 * stderr and answered with the first button of its type. installMessageLogFromEnvironment installs
 * a handler that appends each box to a file and answers it from the environment.
 */
#include "ui/skinned/message_box.h"

#include <QFile>
#include <QMutex>
#include <QTextStream>
#include <cstdio>

namespace platform {
namespace {

QMutex handlerMutex;
MessageBoxHandler& currentHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

int firstButton(unsigned type)
{
    // Only the low four bits name the buttons, so icon bits are ignored. MB_YESNO answers Yes;
    // every other set, MB_OKCANCEL included, answers OK.
    switch (type & 0xF) {
    case MB_YESNO: return IDYES;
    default: return IDOK;
    }
}

}  // namespace

namespace {

int ask(const MessageBoxRequest& request)
{
    MessageBoxHandler handler;
    {
        QMutexLocker lock(&handlerMutex);
        // The handler is copied under the lock and called outside it, so a handler that shows a
        // box or installs another does not deadlock.
        handler = currentHandler();
    }
    if (handler)
        return handler(request);
    std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
    return firstButton(request.type);
}

}  // namespace

int messageBox(const QString& text, const QString& caption, unsigned type, QObject* window)
{
    return ask({window, text, caption, type});
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    QMutexLocker lock(&handlerMutex);
    // The swap leaves the old handler in the argument, which is then returned.
    std::swap(currentHandler(), handler);
    return handler;
}

bool installMessageLogFromEnvironment()
{
    const QString path = qEnvironmentVariable("PONDMERE_MESSAGE_LOG");
    if (path.isEmpty())
        return false;
    const QString answer = qEnvironmentVariable("PONDMERE_MESSAGE_ANSWER").toLower();
    setMessageBoxHandler([path, answer](const MessageBoxRequest& r) {
        QFile file(path);
        if (file.open(QIODevice::Append | QIODevice::Text)) {
            QString text = r.text;
            // Backslashes are doubled first, so the \r and \n escapes added next stay distinct
            // from backslashes already in the text.
            text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                .replace(QLatin1Char('\r'), QLatin1String("\\r"))
                .replace(QLatin1Char('\n'), QLatin1String("\\n"));
            QTextStream(&file) << r.caption << '\t' << text << '\n';
        }
        if (answer == QLatin1String("yes")) return int(IDYES);
        if (answer == QLatin1String("no")) return int(IDNO);
        if (answer == QLatin1String("cancel")) return int(IDCANCEL);
        if (answer == QLatin1String("ok")) return int(IDOK);
        // Any other or empty answer falls back to the first button of the box's type.
        return firstButton(r.type);
    });
    return true;
}

}  // namespace platform
