/*
 * Shows a page of the web host for the chosen class and date range, then writes that class's
 * history into it from the local tables. ReloadPage navigates the view, and each finished document
 * queues Fill. Fill loads one page of rows and asks the view to put the built fragment into the
 * content element. If the element is there, FinishFill updates the paging controls and emits
 * filled; if not, the single-shot timer navigates again a second later. The paging slots change
 * page_ and call Fill directly, so the loaded document stays and only its content element is
 * replaced.
 */
#include "ui/messaging/msg_send_his_dlg.h"

#include "session/session.h"
#include "core/messaging/history_fragment.h"
#include "core/messaging/history_queries.h"
#include "core/messaging/paging.h"
#include "ui/controls/skin_button.h"
#include "ui/manage/web_addresses.h"
#include "ui/web/web_module.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace {
// Caption height handed to SkinnedDialog through Look.
constexpr int kCaptionHeight = 25;
constexpr int kRangeDays = 30;  // 2,592,000 seconds
// kContentElement is the id of the page element that receives the fragment; kLoadingElement is
// hidden once the fragment is placed.
const QString kContentElement = QStringLiteral("his_content");
const QString kLoadingElement = QStringLiteral("loaddiv");
}  // namespace

CMsgSendHisDlg::CMsgSendHisDlg(session::Session& session, QWidget* parent)
    : SkinnedDialog(parent, Look{kCaptionHeight, 400, 300, 200, 0}, session.data().ProgramDirectory),
      session_(session),
      view_(web::createHtmlView()),
      beginDate_(new QDateEdit),
      endDate_(new QDateEdit),
      classBox_(new QLineEdit),
      pageLabel_(new QLabel),
      pageBox_(new QLineEdit)
{
    setWindowTitle(QStringLiteral("交互记录"));

    // The default range runs from kRangeDays before today up to today.
    const QDate today = QDate::currentDate();
    for (QDateEdit* date : {beginDate_, endDate_}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    endDate_->setDate(today);
    beginDate_->setDate(today.addDays(-kRangeDays));
    classBox_->setReadOnly(true);
    classBox_->setFixedWidth(140);
    pageBox_->setFixedWidth(40);

    // The first class of the session's list starts selected; with an empty list classId_ stays -1,
    // the box stays empty, and the first navigation and Fill use -1.
    const QList<ClassInfo>& classes = session_.data().ClassList;
    if (!classes.isEmpty()) {
        classId_ = classes.first().ClassId;
        className_ = classes.first().ClassName;
    }
    classBox_->setText(className_);

    CSkinButton* refresh = makeButton(QStringLiteral("刷新"), 60);
    classButton_ = makeButton(QStringLiteral(">"), 24);
    previous_ = makeButton(QStringLiteral("上一页"), 60);
    next_ = makeButton(QStringLiteral("下一页"), 60);
    CSkinButton* go = makeButton(QStringLiteral("转到"), 48);
    connect(refresh, &QPushButton::clicked, this, &CMsgSendHisDlg::ReloadPage);
    connect(classButton_, &QPushButton::clicked, this, &CMsgSendHisDlg::ChooseClass);
    connect(previous_, &QPushButton::clicked, this, &CMsgSendHisDlg::PreviousPage);
    connect(next_, &QPushButton::clicked, this, &CMsgSendHisDlg::NextPage);
    connect(go, &QPushButton::clicked, this, &CMsgSendHisDlg::GoToPage);
    // Both paging buttons stay off until the first FinishFill sets them from the page counts.
    previous_->setEnabled(false);
    next_->setEnabled(false);

    auto* top = new QHBoxLayout;
    top->addWidget(refresh);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("日期：")));
    top->addWidget(beginDate_);
    top->addWidget(new QLabel(QStringLiteral("至")));
    top->addWidget(endDate_);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("班级：")));
    top->addWidget(classBox_);
    top->addWidget(classButton_);
    top->addStretch();

    auto* paging = new QHBoxLayout;
    paging->addStretch();
    paging->addWidget(previous_);
    paging->addWidget(next_);
    paging->addWidget(pageLabel_);
    paging->addWidget(pageBox_);
    paging->addWidget(go);

    auto* placeholder = new QWidget;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(placeholder, 1);
    layout->addLayout(paging);
    // The view takes the placeholder's place, and the placeholder's stretch factor of 1 gives the
    // view all the spare height.
    view_->CreateInPlace(placeholder);
    pageLabel_->setText(pageText());
    resize(760, 560);

    // The timer only runs after Fill could not place its fragment; ReloadPage stops it, so a
    // manual reload does not lead to a second navigation.
    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(kReloadTimerMs);
    connect(&reloadTimer_, &QTimer::timeout, this, &CMsgSendHisDlg::ReloadPage);
    // the window fills the page after every navigation, once the view has finished its own work
    view_->onDocumentComplete(this, [this](bool) { QMetaObject::invokeMethod(this, &CMsgSendHisDlg::Fill, Qt::QueuedConnection); });
    // The first navigation happens at construction; the rows appear only once that document
    // completes and the queued Fill runs.
    ReloadPage();
}

// Every button shares the same three skin pictures and a height of 24; autoDefault is off, so
// Return never clicks one.
CSkinButton* CMsgSendHisDlg::makeButton(const QString& caption, int width)
{
    auto* button = new CSkinButton(caption, this);
    button->setImages(skinPicture(QStringLiteral("but_01.bmp")), skinPicture(QStringLiteral("but_03.bmp")),
                      skinPicture(QStringLiteral("but_02.bmp")), QString(), QString());
    button->setFixedSize(width, 24);
    button->setAutoDefault(false);
    return button;
}

QString CMsgSendHisDlg::pageText() const
{
    return messaging::HistoryPageText(page_, pageCount_);
}

bool CMsgSendHisDlg::previousEnabled() const
{
    return previous_->isEnabled();
}

bool CMsgSendHisDlg::nextEnabled() const
{
    return next_->isEnabled();
}

// The dates are turned into bounds by PickerBounds here. Fill reads the date edits again when it
// runs, so its rows follow the dates as they are at that moment.
void CMsgSendHisDlg::ReloadPage()
{
    reloadTimer_.stop();
    const messaging::DateBounds bounds = messaging::PickerBounds(beginDate_->date(), endDate_->date());
    view_->Navigate(HistoryPageUrl(session_.data().WebHost, bounds.lower, bounds.upper, classId_));
}

// An index outside the class list is ignored. page_ is left as it was when the class changes.
void CMsgSendHisDlg::SelectClass(int index)
{
    const QList<ClassInfo>& classes = session_.data().ClassList;
    if (index < 0 || index >= classes.size())
        return;
    classId_ = classes[index].ClassId;
    className_ = classes[index].ClassName;
    classBox_->setText(className_);
    ReloadPage();
}

// Each menu action carries its index in the class list as data, and the menu opens just below the
// button. Dismissing the menu returns null, so the selection stays unchanged.
void CMsgSendHisDlg::ChooseClass()
{
    QMenu menu(this);
    const QList<ClassInfo>& classes = session_.data().ClassList;
    for (int i = 0; i < classes.size(); ++i)
        menu.addAction(classes[i].ClassName)->setData(i);
    if (QAction* chosen = menu.exec(classButton_->mapToGlobal(QPoint(0, classButton_->height()))))
        SelectClass(chosen->data().toInt());
}

void CMsgSendHisDlg::Fill()
{
    const messaging::DateBounds bounds = messaging::PickerBounds(beginDate_->date(), endDate_->date());
    const session::SessionData& state = session_.data();
    // Loads the page of rows for the garden, class, bounds and page_ from the program directory's
    // tables.
    const messaging::HistoryPage found =
        messaging::LoadHistoryPage(state.ProgramDirectory, state.CurrentGarden.GardenId, classId_, bounds, page_);
    if (!found.ok)
        return;  // the page stays as it was
    // page_ and pageCount_ take the values LoadHistoryPage returned, which can differ from the
    // page that was asked for.
    page_ = found.page;
    pageCount_ = found.pageCount;
    pageLabel_->setText(pageText());
    // The fragment is built from the rows, the signed-in user's id and the file host.
    const QString fragment = messaging::BuildHistoryFragment(found.rows, state.CurrentUser.userid, state.FileHost);
    view_->SetElementHtml(kContentElement, fragment, [this](bool placed) {
        if (!placed) {
            // the page is not there yet: ask for it again in a second
            reloadTimer_.start();
            return;
        }
        FinishFill();
    });
}

// Runs only after the fragment was placed. Both buttons are re-enabled from the helper rules for
// the current page and page count.
void CMsgSendHisDlg::FinishFill()
{
    view_->HideElement(kLoadingElement);
    pageBox_->setText(QString::number(page_));
    next_->setEnabled(messaging::NextEnabled(page_, pageCount_));
    previous_->setEnabled(messaging::PreviousEnabled(page_));
    emit filled();
}

// PreviousPage, NextPage and GoToPage only move page_ and refill; none of them navigates.
void CMsgSendHisDlg::PreviousPage()
{
    page_ = messaging::PreviousPage(page_);
    Fill();
}

void CMsgSendHisDlg::NextPage()
{
    page_ = messaging::NextPage(page_);
    Fill();
}

void CMsgSendHisDlg::GoToPage()
{
    // TypedPage turns whatever is in the box into a page number before Fill uses it.
    page_ = messaging::TypedPage(pageBox_->text());
    Fill();
}

// Return and Enter are accepted and dropped here, so the base dialog never gets them; every other
// key, Escape included, goes on to SkinnedDialog.
void CMsgSendHisDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}
