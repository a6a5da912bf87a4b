#pragma once
// What the browser tests share: the program set up for WebEngine, recorded message boxes,
// waiting for pages and reading them back, screenshots.
#include "ui/skinned/message_box.h"

#include <QList>
#include <QString>
#include <QVariant>

class QWebEnginePage;
class QWidget;

// Runs script in the page and waits for its result (invalid after a time-out).
QVariant evaluate(QWebEnginePage* page, const QString& script, int timeoutMs = 10000);

// Records every message box and answers with answer (IDOK unless changed).
class RecordedBoxes {
public:
    RecordedBoxes();
    ~RecordedBoxes();
    QList<platform::MessageBoxRequest> boxes;
    int answer = platform::IDOK;

private:
    platform::MessageBoxHandler previous_;
};

// Saves a grab of the window under $PONDMERE_SCREENSHOTS when it is set; the path or "".
QString saveScreenshot(QWidget* window, const QString& name);

// The program's settings for WebEngine, before the application object exists.
void prepareWebEngine();

// A main() for a QTest object that needs WebEngine.
#define WEBENGINE_TEST_MAIN(TestObject)        \
    int main(int argc, char** argv)            \
    {                                          \
        prepareWebEngine();                    \
        QApplication app(argc, argv);          \
        TestObject test;                       \
        return QTest::qExec(&test, argc, argv); \
    }
