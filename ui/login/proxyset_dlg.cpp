/*
 * Shows the session's proxy settings in a form, tests the entered proxy in the background and
 * saves the settings back. The combo box lists the kinds sorted by label, so kindOfPosition and
 * positionOfKind translate between list positions and the stored kind numbers, where 0 means no
 * proxy. The text fields hold the saved values only while the selected kind equals the saved one.
 * A test builds a ProxyTest from the fields and runs it through testTask_, with the test button
 * disabled until onTestFinished. Saving calls SaveProxySettings inside a session update and closes
 * the dialog only when that succeeds.
 */
#include "ui/login/proxyset_dlg.h"

#include "session/server_settings.h"
#include "core/login/proxy_test.h"
#include "core/login/sign_in_settings.h"
#include "ui/skinned/message_box.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kTestCaption = QStringLiteral("Lumaqi");

// Gives a control its decimal id as object name, so IdKind becomes "1088" and the control can be
// found by that name; returns the same pointer so the call can sit inside an assignment.
template <class Widget>
Widget* withId(Widget* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

}  // namespace

// Maps a list position to the stored kind: positions 0, 1 and 2 give kinds 1, 2 and 3, and
// position 3 or any other value gives 0, no proxy. Both maps depend on the sorted labels set up in
// the constructor.
int CProxysetdlg::kindOfPosition(int position)
{
    switch (position) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    default: return 0;
    }
}

// Inverse of kindOfPosition; kind 0, and any kind it doesn't know, selects position 3, the
// no-proxy entry.
int CProxysetdlg::positionOfKind(int kind)
{
    switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return 3;
    }
}

CProxysetdlg::CProxysetdlg(session::Session& session, QWidget* parent)
    : SkinnedDialog(parent, Look{30, 100, 60, 200, 26}, session.data().ProgramDirectory), session_(session)
{
    setWindowTitle(QStringLiteral("代理设置"));
    setStyleSheet(QStringLiteral("QLabel { background: transparent; color: rgb(0,80,90); }"));

    kind_ = withId(new QComboBox(this), IdKind);
    address_ = withId(new QLineEdit(this), IdAddress);
    port_edit_ = withId(new QLineEdit(this), IdPort);
    user_ = withId(new QLineEdit(this), IdUser);
    password_ = withId(new QLineEdit(this), IdPassword);
    password_->setEchoMode(QLineEdit::Password);
    port_edit_->setFixedWidth(80);

    auto* form = new QFormLayout;
    form->setContentsMargins(24, 16, 24, 8);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("代理类型："), kind_);
    auto* hostRow = new QHBoxLayout;
    hostRow->addWidget(address_, 1);
    hostRow->addSpacing(10);
    hostRow->addWidget(new QLabel(QStringLiteral("端口："), this));
    hostRow->addWidget(port_edit_);
    form->addRow(QStringLiteral("代理地址："), hostRow);
    form->addRow(QStringLiteral("用户名："), user_);
    form->addRow(QStringLiteral("密　码："), password_);

    test_ = new QPushButton(QStringLiteral("测试代理"), this);
    test_->setObjectName(QStringLiteral("IDOK"));
    auto* save = withId(new QPushButton(QStringLiteral("确定"), this), IdSave);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    cancel->hide();  // Escape cancels
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(test_, &QPushButton::clicked, this, &CProxysetdlg::OnTest);
    connect(save, &QPushButton::clicked, this, &CProxysetdlg::OnSave);
    save->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 2);
    buttons->addStretch();
    buttons->addWidget(test_);
    buttons->addWidget(save);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(4);
    outer->addLayout(form);
    outer->addStretch();
    outer->addLayout(buttons);
    resize(440, 30 + 4 + 230);

    // added in this order and shown sorted
    QStringList kinds{QStringLiteral("不使用代理"), QStringLiteral("http(GET)"), QStringLiteral("http(CONNET)"),
                      QStringLiteral("socks5")};
    // Sorting puts http(CONNET), http(GET) and socks5 ahead of the CJK label, which fixes the
    // positions both maps assume; a changed label could change that order.
    kinds.sort();
    kind_->addItems(kinds);
    const session::SessionData& s = session_.data();
    kind_->setCurrentIndex(positionOfKind(s.UseProxy));
    // The fields start filled only when a proxy kind is saved; with UseProxy 0 they start empty.
    showValues(s.UseProxy != 0);
    // Connected after the first selection is set, so setting it above does not run
    // OnSelectionChanged.
    connect(kind_, &QComboBox::currentIndexChanged, this, &CProxysetdlg::OnSelectionChanged);
}

// Fills the four fields from the session when saved is true and empties them otherwise.
void CProxysetdlg::showValues(bool saved)
{
    const session::SessionData& s = session_.data();
    address_->setText(saved ? s.ProxyAdd : QString());
    port_edit_->setText(saved ? s.ProxyPort : QString());
    user_->setText(saved ? s.ProxyUser : QString());
    password_->setText(saved ? s.ProxyPassword : QString());
}

// Restores the saved values only for the saved kind. With UseProxy 3 saved, choosing position 0
// (kind 1) empties the fields, and choosing position 2 again brings the saved values back.
void CProxysetdlg::OnSelectionChanged(int position)
{
    showValues(kindOfPosition(position) == session_.data().UseProxy);
}

bool CProxysetdlg::testRunning() const
{
    return testTask_.running();
}

void CProxysetdlg::OnTest()
{
    const int kind = kindOfPosition(kind_->currentIndex());
    // Kind 0, the no-proxy entry, gives nothing to test.
    if (kind == 0) {
        platform::messageBox(QStringLiteral("请选择一个代理种类"), kTestCaption, platform::MB_OK, this);
        return;
    }
    // Stays disabled until onTestFinished, so this dialog starts only one test at a time.
    test_->setEnabled(false);
    ProxyTestJob job;
    job.kind = kind;
    job.port = ProxyTestPort(port_edit_->text());
    job.address = address_->text();
    job.user = user_->text();
    job.password = password_->text();
    const session::SessionData& s = session_.data();
    // The test account comes from the server settings in the program directory, not from the form.
    const session::ServerSettings server = session::readServerSettings(s.ProgramDirectory);
    // Both the run and cancel callables share the ProxyTest, so it stays alive as long as the task
    // holds either of them.
    auto test = std::make_shared<ProxyTest>(job, s.ServiceUrl, server.proxyTestUser, server.proxyTestPassword);
    testTask_.start([test] { return test->run(); }, [test] { test->cancel(); },
                     [this](bool usable) { onTestFinished(usable); });
}

// Reports the result in a message box, then re-enables the test button.
void CProxysetdlg::onTestFinished(bool usable)
{
    platform::messageBox(usable ? QStringLiteral("可以使用代理服务器") : QStringLiteral("无法使用代理服务器"), kTestCaption,
                         platform::MB_OK, this);
    test_->setEnabled(true);
}

CProxysetdlg::~CProxysetdlg()
{
    // the test must not outlive the dialog: the program ends libcurl after the windows
    testTask_.abandon();
}

void CProxysetdlg::OnSave()
{
    login::ProxyValues values;
    values.kind = kindOfPosition(kind_->currentIndex());
    values.address = address_->text();
    values.port = port_edit_->text();
    values.user = user_->text();
    values.password = password_->text();
    // Out value of SaveProxySettings; it is read below to decide on the password warning.
    bool storeUnavailable = false;
    bool saved = false;
    session_.update([&](session::SessionData& s) {
        saved = login::SaveProxySettings(s, platform::credentialStore(), values, storeUnavailable);
    });
    // If saving fails, the dialog stays open and keeps the entered values.
    if (!saved) {
        platform::messageBox(QStringLiteral("保存代理设置失败"), platform::kAppCaption, platform::MB_OK, this);
        return;
    }
    // The warning is skipped when there is no password to keep.
    if (storeUnavailable && !values.password.isEmpty())
        platform::messageBox(QStringLiteral("系统密码库不可用，代理密码只在本次运行中使用"), platform::kAppCaption,
                             platform::MB_OK, this);
    accept();
}
