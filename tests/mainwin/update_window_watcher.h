#pragma once
// Follows the update window from the moment it is shown: every text it shows, in order, and
// closes it (its cancel command) once a given text appears.
#include "ui/main/update_dlg.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>

class UpdateWindowWatcher : public QObject {
public:
    explicit UpdateWindowWatcher(QString closeOn = {}) : closeOn_(std::move(closeOn))
    {
        qApp->installEventFilter(this);
    }

    QStringList texts;
    int shown = 0;
    bool skinned = false;
    QPoint offCentre;   // from the screen's work area, when the last text came
    bool busyAtEnd = true;  // the busy bar when the last text came

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // shown before its modal loop runs, so before any download message reaches it
        auto* dialog = qobject_cast<CUpdateDlg*>(watched);
        // the painted frame may show the window a second time while it sets itself up
        if (!dialog || event->type() != QEvent::Show || seen_.contains(dialog))
            return false;
        seen_ << dialog;
        ++shown;
        if (dialog->windowTitle() != QStringLiteral("更新框"))
            texts << QStringLiteral("<wrong title>");
        skinned = dialog->skin() != nullptr;
        connect(dialog->findChild<QLineEdit*>(), &QLineEdit::textChanged, this, [this, dialog](const QString& text) {
            texts << text;
            offCentre = dialog->frameGeometry().center() - dialog->screen()->availableGeometry().center();
            // the bar stops in the same turn as the last text: look once that turn is over
            QMetaObject::invokeMethod(this, [this, dialog] { busyAtEnd = dialog->busy(); }, Qt::QueuedConnection);
            if (!closeOn_.isEmpty() && text == closeOn_)
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        });
        return false;
    }

private:
    QString closeOn_;
    QList<const QObject*> seen_;
};
