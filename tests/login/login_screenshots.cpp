// Pictures of the login window and its two dialogs, for looking at: login-screenshots <folder>.
#include "session/session_data.h"
#include "platform/credential_store.h"
#include "ui/login/login_dlg.h"
#include "ui/login/proxyset_dlg.h"
#include "ui/manage/re_pwd_dlg.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool save(QWidget& w, const QString& file)
{
    w.show();
    // Runs the event loop for 300 ms so the shown window is laid out and painted before it is
    // grabbed.
    QTest::qWait(300);
    QImage shot = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // A masked window is not rectangular: every pixel outside the mask is cleared to transparent,
    // so the PNG keeps the window's shape.
    if (!w.mask().isEmpty()) {
        QPainter p(&shot);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // Subtracting the mask from the whole image leaves exactly the rectangles outside the
        // window's shape.
        for (const QRect& r : QRegion(shot.rect()) - w.mask())
            p.fillRect(r, Qt::transparent);
    }
    return shot.save(file);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The first argument names the output folder; without one the pictures go to the current
    // directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir programDir;
    // The trailing '/' matters because paths are built by appending file names to
    // ProgramDirectory.
    const QString directory = programDir.path() + QLatin1Char('/');
    session::Session session;
    session.update([&directory](session::SessionData& s) { s.ProgramDirectory = directory; });
    QDir().mkpath(directory + "skin");
    // If PONDMERE_BIN is unset this becomes "/skin"; a missing folder lists no files and nothing
    // is copied.
    const QString skin = qEnvironmentVariable("PONDMERE_BIN") + "/skin";
    for (const QString& f : QDir(skin).entryList(QDir::Files))
        QFile::copy(skin + '/' + f, directory + "skin/" + f);
    platform::setCredentialStore(std::make_unique<platform::MemoryCredentialStore>());

    CLoginDlg login(session);
    login.OnInitDialog();
    // The garden name is set after OnInitDialog, just before the window is grabbed.
    session.update([](session::SessionData& s) { s.CurrentGarden.GName = QStringLiteral("青禾实验幼儿园"); });
    login.findChild<QLineEdit*>("1001")->setText(QStringLiteral("qinghe"));
    login.findChild<QLineEdit*>("1002")->setText(QStringLiteral("qh123456"));
    // ok gathers every result; save() comes first in each && so a later picture is still taken
    // after an earlier one fails.
    bool ok = save(login, out + "/login.png");

    session.update([](session::SessionData& s) {
        s.UseProxy = 3;
        s.ProxyAdd = QStringLiteral("127.0.0.1");
        s.ProxyPort = QStringLiteral("1080");
        s.ProxyUser = QStringLiteral("gardener");
        s.ProxyPassword = QStringLiteral("secret");
    });
    CProxysetdlg proxy(session);
    ok = save(proxy, out + "/proxyset.png") && ok;

    CRePwdDlg change(directory, ServiceEndpoint{});
    change.findChild<QLineEdit*>("1083")->setText(QStringLiteral("qinghe"));
    ok = save(change, out + "/repwd.png") && ok;
    return ok ? 0 : 1;
}
