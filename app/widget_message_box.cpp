#include "app/widget_message_box.h"

#include "ui/skinned/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

int showBox(const platform::MessageBoxRequest& r)
{
    auto* owner = qobject_cast<QWidget*>(r.window.data());
    QMessageBox box(owner);
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    switch (r.type & 0xF0) {
    case platform::MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case platform::MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Buttons carry the answer they stand for; the first one is the default.
    auto add = [&box](const QString& text, QMessageBox::ButtonRole role, int answer) {
        QPushButton* b = box.addButton(text, role);
        b->setProperty("answer", answer);
        return b;
    };
    switch (r.type & 0xF) {
    case platform::MB_YESNO:
        box.setDefaultButton(add(QStringLiteral("是"), QMessageBox::YesRole, platform::IDYES));
        add(QStringLiteral("否"), QMessageBox::NoRole, platform::IDNO);
        break;
    case platform::MB_OKCANCEL:
        box.setDefaultButton(add(QStringLiteral("确定"), QMessageBox::AcceptRole, platform::IDOK));
        add(QStringLiteral("取消"), QMessageBox::RejectRole, platform::IDCANCEL);
        break;
    default:
        box.setDefaultButton(add(QStringLiteral("确定"), QMessageBox::AcceptRole, platform::IDOK));
        break;
    }
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (!clicked)  // closed with Esc or the frame's button
        return (r.type & 0xF) == platform::MB_YESNO ? platform::IDNO
               : (r.type & 0xF) == platform::MB_OKCANCEL ? platform::IDCANCEL : platform::IDOK;
    return clicked->property("answer").toInt();
}

}  // namespace

void installWidgetMessageBox()
{
    if (platform::installMessageLogFromEnvironment())
        return;
    platform::setMessageBoxHandler([](const platform::MessageBoxRequest& r) {
        if (QThread::currentThread() == qApp->thread())
            return showBox(r);
        // Windows ask on their own thread; a worker that still asks is never held up by the
        // user: the box is shown when the window thread gets to it, and its caller goes on
        // with the first button.
        QMetaObject::invokeMethod(qApp, [r] { showBox(r); }, Qt::QueuedConnection);
        return (r.type & 0xF) == platform::MB_YESNO ? int(platform::IDYES) : int(platform::IDOK);
    });
}
