#pragma once
// Every message box of the windows goes through here, so that tests can answer and record them.
// Only windows ask, on the user-interface thread; the engine returns texts instead.

#include <QPointer>
#include <QString>
#include <functional>

namespace platform {

enum MessageBoxType : unsigned { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40 };
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

inline const QString kAppCaption = QStringLiteral("Lumaqi-园长端");

struct MessageBoxRequest {
    QPointer<QObject> window;  // the owning window; none when null
    QString text;
    QString caption;
    unsigned type = MB_OK;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows (or, under a test handler, records) a message box and returns the button pressed.
int messageBox(const QString& text, const QString& caption = kAppCaption, unsigned type = MB_OK,
               QObject* window = nullptr);

// Installs the handler; returns the previous one. Without any handler the text goes to stderr
// and the default button (OK / Yes) is the answer.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// When PONDMERE_MESSAGE_LOG names a file, every box is appended there as one line
// "caption\ttext" (line breaks escaped) and answered with PONDMERE_MESSAGE_ANSWER (ok/yes/no/cancel,
// default the first button) instead of being shown. Returns true when that mode is on.
bool installMessageLogFromEnvironment();

}  // namespace platform
