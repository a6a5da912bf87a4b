/*
 * Helpers the browser tests share: a blocking JavaScript evaluation, a scoped swap of the message
 * box handler that records every box, an optional screenshot, and WebEngine settings made before
 * the application object exists.
 */
#include "web_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <QWebEnginePage>
#include <QWidget>

QVariant evaluate(QWebEnginePage* page, const QString& script, int timeoutMs)
{
    QVariant result;
    bool done = false;
    QEventLoop loop;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
        loop.quit();
    });
    // If the callback already ran, the loop is skipped; otherwise it runs until the callback quits
    // it or timeoutMs passes, leaving result invalid.
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result;
}

RecordedBoxes::RecordedBoxes()
{
    previous_ = platform::setMessageBoxHandler([this](const platform::MessageBoxRequest& request) {
        boxes << request;
        return answer;
    });
}

RecordedBoxes::~RecordedBoxes()
{
    // Puts back the handler saved at construction, so nested recorders must end in reverse order.
    platform::setMessageBoxHandler(previous_);
}

QString saveScreenshot(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("PONDMERE_SCREENSHOTS");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return window->grab().save(path) ? path : QString();
}

void prepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
