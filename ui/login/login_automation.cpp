/*
 * Adds test hooks to the login dialog, each switched on by an environment variable. One timer
 * writes a JSON snapshot of every visible window every 200 ms. A one-shot filter records the time
 * and peak memory at the first paint, then closes the dialog. A scripted sign-in fills the fields,
 * clicks the login button, appends "[opened]" and "[after]" text reports and closes the dialog.
 * Controls are found by object name, which the dialog sets to the decimal value of each ControlId.
 */
#include "ui/login/login_automation.h"

#include "ui/controls/quelm_msg_list_ctrl.h"
#include "ui/login/login_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>
#include <QTimer>
#include <QHeaderView>
#include <QTreeWidget>

#include <chrono>

namespace {

template <class W>
W* control(CLoginDlg& d, int id)
{
    // Matches the object name that the dialog gave the control, which is the id written in
    // decimal, e.g. "1001" for the user box.
    return d.findChild<W*>(QString::number(id));
}

void report(CLoginDlg& d, const QString& path, const QString& what)
{
    QFile file(path);
    // An empty path or a file that cannot be opened skips the report without error. Append mode
    // lets the "[opened]" and "[after]" sections pile up in one file.
    if (path.isEmpty() || !file.open(QIODevice::Append))
        return;
    file.write(what.toUtf8());
    file.write("user=" + control<QLineEdit>(d, CLoginDlg::IdUser)->text().toUtf8() + "\n");
    file.write("password=" + control<QLineEdit>(d, CLoginDlg::IdPassword)->text().toUtf8() + "\n");
    file.write(QByteArray("remember=") + (control<QCheckBox>(d, CLoginDlg::IdRemember)->isChecked() ? "1" : "0") + "\n");
    file.write("status=" + control<QLabel>(d, CLoginDlg::IdStatus)->text().toUtf8() + "\n");
}

// Screen rectangle of a widget, or of a part of it, in device pixels as the X server counts them.
QJsonArray screenRect(const QWidget* w, const QRect& local)
{
    // Logical coordinates are scaled by the device pixel ratio and rounded. At ratio 1.5, a
    // rectangle at global (101,40) sized 30×10 becomes [152,60,45,15].
    const qreal ratio = w->devicePixelRatioF();
    const QPoint origin = w->mapToGlobal(local.topLeft());
    return QJsonArray{qRound(origin.x() * ratio), qRound(origin.y() * ratio), qRound(local.width() * ratio),
                      qRound(local.height() * ratio)};
}

QJsonArray listRows(const CQuelm_MsgListCtrl& list)
{
    QJsonArray rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        QJsonArray cells;
        QJsonArray rects;
        // Sub-item rectangles are in the viewport's coordinates, which is why they are mapped
        // through the viewport rather than the list.
        const auto& row = list.GetItemData(i)->cells;
        for (int c = 0; c < int(row.size()); ++c) {
            cells.append(row[c].text);
            rects.append(screenRect(list.viewport(), list.GetSubItemRect(i, c)));
        }
        rows.append(QJsonObject{{QStringLiteral("cells"), cells}, {QStringLiteral("rects"), rects}});
    }
    return rows;
}

QJsonArray treeRows(const QTreeWidget& tree)
{
    QJsonArray rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree.topLevelItem(i);
        QJsonArray cells;
        QJsonArray rects;
        for (int c = 0; c < tree.columnCount(); ++c) {
            cells.append(item->text(c));
            // The item rectangle supplies the row's top and height, and the header section
            // supplies the column's x and width. setLeft runs before setWidth, so the width is
            // counted from the new left edge.
            QRect cell = tree.visualItemRect(item);
            cell.setLeft(tree.header()->sectionViewportPosition(c));
            cell.setWidth(tree.header()->sectionSize(c));
            rects.append(screenRect(tree.viewport(), cell));
        }
        rows.append(QJsonObject{{QStringLiteral("cells"), cells}, {QStringLiteral("rects"), rects}});
    }
    return rows;
}

QJsonObject describe(const QWidget* w)
{
    // The cast chain below is tried in order, and only the first match adds its keys. A check box
    // therefore matches the button branch and reports text and checked.
    QJsonObject o{{QStringLiteral("class"), QLatin1String(w->metaObject()->className())},
                  {QStringLiteral("name"), w->objectName()},
                  {QStringLiteral("rect"), screenRect(w, w->rect())},
                  {QStringLiteral("enabled"), w->isEnabled()}};
    if (w->hasFocus())
        o.insert(QStringLiteral("focus"), true);
    if (!w->toolTip().isEmpty())
        o.insert(QStringLiteral("tooltip"), w->toolTip());
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        o.insert(QStringLiteral("text"), b->text());
        if (b->isCheckable())
            o.insert(QStringLiteral("checked"), b->isChecked());
    } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
        o.insert(QStringLiteral("text"), l->text());
    } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        // a password box reports its length only
        o.insert(QStringLiteral("text"), e->echoMode() == QLineEdit::Normal ? e->text() : QString(e->text().size(), u'*'));
        o.insert(QStringLiteral("cursor"), e->cursorPosition());
    } else if (const auto* t = qobject_cast<const QTextEdit*>(w)) {
        o.insert(QStringLiteral("text"), t->toPlainText());
        o.insert(QStringLiteral("cursor"), t->textCursor().position());
        o.insert(QStringLiteral("undo"), t->document()->isUndoAvailable());
    } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        o.insert(QStringLiteral("text"), c->currentText());
    } else if (const auto* list = qobject_cast<const CQuelm_MsgListCtrl*>(w)) {
        o.insert(QStringLiteral("rows"), listRows(*list));
        o.insert(QStringLiteral("selected"), list->GetSelectionMark());
        o.insert(QStringLiteral("viewport"), screenRect(list->viewport(), list->viewport()->rect()));
    } else if (const auto* tree = qobject_cast<const QTreeWidget*>(w)) {
        o.insert(QStringLiteral("rows"), treeRows(*tree));
    } else if (const auto* menu = qobject_cast<const QMenu*>(w)) {
        QJsonArray actions;
        for (QAction* action : menu->actions()) {
            actions.append(QJsonObject{{QStringLiteral("text"), action->text()},
                                       {QStringLiteral("enabled"), action->isEnabled()},
                                       {QStringLiteral("rect"), screenRect(menu, menu->actionGeometry(action))}});
        }
        o.insert(QStringLiteral("actions"), actions);
    }
    if (const QWidget* parent = w->parentWidget())
        o.insert(QStringLiteral("parent"), QLatin1String(parent->metaObject()->className()));
    return o;
}

QJsonObject describeWindow(const QWidget* window)
{
    QJsonArray controls;
    // findChildren searches all descendants. Child windows are left out here because each visible
    // top-level window gets an entry of its own.
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isVisible() && !child->isWindow())
            controls.append(describe(child));
    }
    QJsonObject o = describe(window);
    o.insert(QStringLiteral("title"), window->windowTitle());
    o.insert(QStringLiteral("active"), window->isActiveWindow());
    o.insert(QStringLiteral("modal"), window->isModal());
    o.insert(QStringLiteral("ratio"), window->devicePixelRatioF());
    o.insert(QStringLiteral("controls"), controls);
    return o;
}

void writeWindowReport(const QString& path, qint64 sequence)
{
    QJsonArray windows;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            windows.append(describeWindow(w));
    }
    const QWidget* modal = QApplication::activeModalWidget();
    const QWidget* active = QApplication::activeWindow();
    const QJsonObject report{{QStringLiteral("sequence"), sequence},
                             {QStringLiteral("modal"), modal ? modal->windowTitle() : QString()},
                             {QStringLiteral("active"), active ? active->windowTitle() : QString()},
                             {QStringLiteral("windows"), windows}};
    // QSaveFile writes to a temporary file and renames it on commit, so a reader polling the path
    // sees either the old report or the new one. If opening fails, this tick writes nothing.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(report).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

// Runs on the user-interface thread: a report that stops changing means that thread is stuck.
void startWindowReport()
{
    // The flag means a second dialog attaching the hooks does not start a second timer. The path
    // is read once, at the first call.
    static bool started = false;
    const QString path = qEnvironmentVariable("PONDMERE_TEST_WINDOWS_REPORT");
    if (started || path.isEmpty())
        return;
    started = true;
    auto* timer = new QTimer(qApp);
    // The counter lives in the mutable lambda and starts at 1. While the event loop keeps running,
    // each report carries a number one higher than the last.
    QObject::connect(timer, &QTimer::timeout, qApp, [path, sequence = qint64(0)]() mutable {
        writeWindowReport(path, ++sequence);
    });
    timer->start(200);
}
// Peak resident memory in KiB where the system reports it ("VmHWM" of /proc), else 0.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

class FirstPaintReport : public QObject {
public:
    // Parented to the dialog, so it is destroyed with it. It watches the dialog itself, not its
    // children.
    FirstPaintReport(CLoginDlg& d, QString path) : QObject(&d), dialog_(d), path_(std::move(path))
    {
        d.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // done_ limits the report to the first Paint event. Later paints pass through untouched.
        if (watched == &dialog_ && event->type() == QEvent::Paint && !done_) {
            done_ = true;
            // steady_clock has an unspecified epoch, so paint_ns is only meaningful when compared
            // with another steady_clock reading on the same machine.
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            QFile file(path_);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(QByteArray("paint_ns=") +
                           QByteArray::number(qint64(std::chrono::nanoseconds(now).count())) +
                           "\npeak_rss_kib=" + QByteArray::number(peakResidentKiB()) + "\n");
            // The rejection is queued, and the filter returns false, so this paint still completes
            // before the dialog closes.
            QTimer::singleShot(0, &dialog_, &QDialog::reject);
        }
        return false;
    }

private:
    CLoginDlg& dialog_;
    QString path_;
    bool done_ = false;
};

}  // namespace

// The window report and the first-paint hook start whenever their variables are set. The scripted
// sign-in runs only when the login mode is non-empty.
void attachLoginAutomation(CLoginDlg& d)
{
    startWindowReport();
    if (qEnvironmentVariableIsSet("PONDMERE_TEST_FIRST_PAINT"))
        new FirstPaintReport(d, qEnvironmentVariable("PONDMERE_TEST_FIRST_PAINT"));
    const QString mode = qEnvironmentVariable("PONDMERE_TEST_LOGIN");
    if (mode.isEmpty())
        return;
    const QString reportPath = qEnvironmentVariable("PONDMERE_TEST_LOGIN_REPORT");
    // A zero-delay shot runs once the event loop is processing events. Any mode other than
    // "submit" writes the opened report and closes the dialog at once.
    QTimer::singleShot(0, &d, [&d, mode, reportPath] {
        report(d, reportPath, QStringLiteral("[opened]\n"));
        if (mode != QLatin1String("submit")) {
            d.reject();
            return;
        }
        control<QLineEdit>(d, CLoginDlg::IdUser)->setText(qEnvironmentVariable("PONDMERE_TEST_LOGIN_USER"));
        control<QLineEdit>(d, CLoginDlg::IdPassword)->setText(qEnvironmentVariable("PONDMERE_TEST_LOGIN_PASSWORD"));
        const QString remember = qEnvironmentVariable("PONDMERE_TEST_LOGIN_REMEMBER");
        auto* box = control<QCheckBox>(d, CLoginDlg::IdRemember);
        // An empty value leaves the box as it is. "1" wants it checked, and any other value wants
        // it unchecked. click() is used so the dialog's clicked handler also stores the choice in
        // the session.
        if (!remember.isEmpty() && box->isChecked() != (remember == QLatin1String("1")))
            box->click();
        auto* button = control<QPushButton>(d, CLoginDlg::IdLogin);
        button->click();
        const int closeAfter = qEnvironmentVariableIntValue("PONDMERE_TEST_LOGIN_CLOSE_AFTER_MS");
        // A positive delay closes the dialog after that time, whatever the sign-in is doing.
        if (closeAfter > 0)
            QTimer::singleShot(closeAfter, &d, &QDialog::reject);
        // after the attempt: a failure leaves the window open with the button enabled again
        auto* watch = new QTimer(&d);
        QObject::connect(watch, &QTimer::timeout, &d, [&d, button, watch, reportPath] {
            if (!d.isVisible() || d.result() == QDialog::Accepted) {  // signed in: nothing to report
                watch->stop();
                return;
            }
            // The check keeps waiting while the worker runs or the button is still disabled.
            // OnLoginResult re-enables the button on failure, so "[after]" captures the failure
            // status text.
            if (d.loginRunning() || !button->isEnabled())
                return;
            watch->stop();
            report(d, reportPath, QStringLiteral("[after]\n"));
            d.reject();
        });
        watch->start(50);
    });
}
