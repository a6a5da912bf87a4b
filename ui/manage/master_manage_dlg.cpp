/*
 * Shows a garden's usage figures as a table, with a chart beside or below it, for the whole garden
 * or one class, in a parents' or a teachers' view. A StatisticsWorker fetches on request (at
 * start, from the refresh button or on F5). Its fetched signal lands in commit, which stores the
 * garden figures, merges the class figures into the session and redraws. display builds a snapshot
 * for the selected class, view and chart measure, refills the list and chart, and lays them out.
 * The save-path prompt and the detail opener are replaceable hooks shared by every instance.
 */
#include "ui/manage/master_manage_dlg.h"

#include "session/main_ini.h"
#include "session/session.h"
#include "core/login/service_endpoint.h"
#include "core/stats/statistics_worker.h"
#include "core/stats/usage_export.h"
#include "core/stats/usage_snapshot.h"
#include "ui/skinned/message_box.h"
#include "platform/shell.h"
#include "ui/controls/gdi_font.h"
#include "ui/controls/quelm_header_ctrl.h"
#include "ui/controls/quelm_msg_list_ctrl.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_image.h"
#include "ui/manage/operlist_item_date.h"
#include "ui/manage/usage_chart_view.h"
#include "ui/manage/web_dlg.h"
#include "ui/skinned/skinned_dialog.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace {

// Every cell gets these same backgrounds and frame; only the text colour varies, chosen in
// listCell from the cell's red flag.
constexpr COLORREF kCellBackground = RGB(214, 242, 243);
constexpr COLORREF kClickedBackground = RGB(100, 200, 100);
constexpr COLORREF kCellFrame = RGB(150, 150, 150);
constexpr COLORREF kRedText = RGB(255, 0, 0);
constexpr COLORREF kBlackText = 0;

// where the page's controls sit; the left column holds the pickers, the class box and the buttons
constexpr int kListLeft = 180;
// Top edge of the table; layOut puts the view tabs directly above it, with their bottom on this
// line.
constexpr int kListTop = 44;
constexpr int kRightMargin = 5;
constexpr int kBottomMargin = 6;
// the main window's status line shows over the page's bottom-left corner: the buttons stay above it
constexpr int kStatusLineRoom = 20;
constexpr int kColumnLeft = 30;
constexpr int kColumnWidth = 145;
constexpr int kPickerHeight = 22;
constexpr int kGap = 6;
constexpr int kChartGap = 8;
// the chart goes beside the table when it gets at least this much room there; else it folds
// below the table on request, remembered under this key
constexpr int kChartBesideWidth = 300;
const QString kChartShownKey = QStringLiteral("usage_chart_below");
// The child-count text starts this far from the page's right edge, with the icon to its left (see
// paintEvent).
constexpr int kInfoRight = 150;

// Returns an empty string when the dialog is cancelled or yields no file, which ExportTable takes
// as a request to do nothing.
QString askSavePath(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("xls文件(.xls) (*.xls)"));
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void openDetailPage(QWidget* parent, const session::SessionData& session, const stats::UsageDetailRequest& request)
{
    // The detail page runs modally in its own event loop, and this returns when it closes.
    CWebDlg dialog(session.ProgramDirectory, session.WebHost, parent);
    dialog.setDetail(request.rowId, request.rowKind, request.detailType, request.range.start, request.range.end);
    dialog.exec();
}

// Function-local statics hold the current hooks; they are created on first use and shared by every
// instance of the page.
CMasterManageDlg::SavePathPrompt& savePathPrompt()
{
    static CMasterManageDlg::SavePathPrompt prompt = askSavePath;
    return prompt;
}

CMasterManageDlg::DetailOpener& detailOpener()
{
    static CMasterManageDlg::DetailOpener opener = openDetailPage;
    return opener;
}

LISTCTRL_CELL listCell(const stats::UsageCell& cell)
{
    LISTCTRL_CELL c;
    c.kind = cell.link ? LIST_CELL_LINK : LIST_CELL_TEXT;
    c.text = cell.text;
    c.background = kCellBackground;
    c.currentBackground = kCellBackground;
    c.clickedBackground = kClickedBackground;
    c.frameColor = kCellFrame;
    c.textColor = cell.red ? kRedText : kBlackText;
    c.check = -1;
    return c;
}

}  // namespace

CMasterManageDlg::SavePathPrompt CMasterManageDlg::setSavePathPrompt(SavePathPrompt prompt)
{
    // Swaps in the new prompt and returns the old one so a caller can restore it; an empty
    // function puts the file dialog back rather than leaving nothing to call.
    return std::exchange(savePathPrompt(), prompt ? std::move(prompt) : SavePathPrompt(askSavePath));
}

CMasterManageDlg::DetailOpener CMasterManageDlg::setDetailOpener(DetailOpener opener)
{
    // Works like setSavePathPrompt: an empty opener restores the modal detail page.
    return std::exchange(detailOpener(), opener ? std::move(opener) : DetailOpener(openDetailPage));
}

CMasterManageDlg::CMasterManageDlg(session::Session& session, QWidget* parent, const QRect& rect)
    : QWidget(parent),
      session_(session),
      list_(new CQuelm_MsgListCtrl(this)),
      classBox_(new QListWidget(this)),
      startPicker_(new QDateEdit(this)),
      endPicker_(new QDateEdit(this)),
      parentsButton_(new CSkinButton(QStringLiteral("家长操作"), this)),
      teachersButton_(new CSkinButton(QStringLiteral("老师操作"), this)),
      refreshButton_(new CSkinButton(QStringLiteral("刷新"), this)),
      exportButton_(new CSkinButton(QStringLiteral("导出"), this)),
      chart_(new CUsageChartView(this)),
      chartToggle_(new QToolButton(this))
{
    setGeometry(rect);
    // paintEvent draws this beside the class info and skips it when it is null.
    icon_ = loadSkinImage(skinPath(session_.data().ProgramDirectory, QStringLiteral("icon.png")));
    setUpControls();
    // A left press on a cell goes to onCellPress with the pressed column.
    connect(list_, &CQuelm_MsgListCtrl::leftPressed, this, [this](LISTCTRL_DATE* row, const LVHITTESTINFO& hit) { onCellPress(row, hit.iSubItem); });

    // The job is built by this lambda rather than once, so it reads the pickers, the current
    // garden, the class list and the last garden usage whenever the worker calls it.
    worker_ = std::make_unique<stats::StatisticsWorker>([this] {
        const session::SessionData& s = session_.data();
        return stats::UsageFetchJob{{login::endpointOf(s), s.CurrentGarden.GardenId,
                                     stats::UsageRangeOf(startPicker_->date(), endPicker_->date())},
                                    gardenUsage_,
                                    s.ClassList};
    });
    // The worker's progress texts are re-emitted as this page's own statusText signal, so
    // listeners of the page receive them.
    connect(worker_.get(), &stats::StatisticsWorker::statusText, this, &CMasterManageDlg::statusText);
    connect(worker_.get(), &stats::StatisticsWorker::fetched, this, &CMasterManageDlg::commit);
    // headings only until the figures arrive; the first display replaces them
    fillList({{QStringLiteral("班级名称"), QStringLiteral("班级学号"), QStringLiteral("家长登录"),
               QStringLiteral("家长下载"), QStringLiteral("家长上传"), QStringLiteral("最后登录")},
              {}});
    layOut();
    // once the creator has connected the status texts
    QMetaObject::invokeMethod(this, &CMasterManageDlg::StartFetch, Qt::QueuedConnection);
}

CMasterManageDlg::~CMasterManageDlg()
{
    // Close is guarded by closed_, so calling it here after an explicit Close does not shut the
    // worker down twice.
    Close();
}

void CMasterManageDlg::setUpControls()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateEdit* picker : {startPicker_, endPicker_}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    endPicker_->setDate(now.date());
    startPicker_->setDate(stats::DefaultFirstDay(now));

    const auto skin = [this](const char* picture) {
        return skinPath(session_.data().ProgramDirectory, QString::fromLatin1(picture));
    };
    const QString normal = skin("but_01.bmp");
    for (CSkinButton* button : {refreshButton_, exportButton_})
        button->setImages(normal, skin("but_02.bmp"), skin("but_03.bmp"), normal, QString());
    refreshButton_->setTooltipText(QStringLiteral("刷新"));
    exportButton_->setTooltipText(QStringLiteral("导出当前记录"));
    const QString tab = skin("but_11.bmp");
    for (CSkinButton* button : {parentsButton_, teachersButton_})
        button->setImages(skin("but_12.bmp"), tab, tab, tab, QString());
    for (CSkinButton* button : {parentsButton_, teachersButton_}) {
        // the view shown is the disabled tab: dark text reads on its pale picture
        QPalette colours = button->palette();
        colours.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 80, 90));
        button->setPalette(colours);
    }
    parentsButton_->setTooltipText(QStringLiteral("家长操作"));
    teachersButton_->setTooltipText(QStringLiteral("老师操作"));
    // The parents' view is shown first, and the tab of the shown view is the disabled one, so the
    // parents' tab starts disabled; showView swaps the two.
    parentsButton_->setEnabled(false);

    // Row 0 is the whole garden and row i + 1 is ClassList[i]; display and openClassOf both rely
    // on this offset, so row 3 means class index 2.
    classBox_->addItem(QStringLiteral("全园"));
    for (const ClassInfo& klass : session_.data().ClassList)
        classBox_->addItem(klass.ClassName);
    classBox_->setCurrentRow(0);

    list_->LoadImages(session_.data().ProgramDirectory);
    // Double clicks on the list's viewport are caught in eventFilter.
    list_->viewport()->installEventFilter(this);

    connect(refreshButton_, &QPushButton::clicked, this, &CMasterManageDlg::StartFetch);
    connect(exportButton_, &QPushButton::clicked, this, &CMasterManageDlg::ExportTable);
    connect(parentsButton_, &QPushButton::clicked, this, [this] { showView(false); });
    connect(teachersButton_, &QPushButton::clicked, this, [this] { showView(true); });
    // A class change redraws only if the new row differs from the one shown; a measure change from
    // the chart always redraws.
    connect(classBox_, &QListWidget::currentRowChanged, this, [this] { display(false); });
    connect(chart_, &CUsageChartView::measureChanged, this, [this] { display(true); });
    chartToggle_->setCheckable(true);
    chartToggle_->setAutoRaise(true);
    // The shown state of the folded chart is kept under kChartShownKey with the program directory
    // and defaults to hidden.
    chartToggle_->setChecked(session::readViewFlag(session_.data().ProgramDirectory, kChartShownKey, false));
    connect(chartToggle_, &QToolButton::toggled, this, [this](bool shown) {
        session::writeViewFlag(session_.data().ProgramDirectory, kChartShownKey, shown);
        layOut();
    });
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 refetches only while focus is in this page or one of its children.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &CMasterManageDlg::StartFetch);
    layOut();
}

void CMasterManageDlg::Close()
{
    // Repeated calls return here, so the worker is shut down only once.
    if (closed_)
        return;
    closed_ = true;
    worker_->shutdown();
}

void CMasterManageDlg::StartFetch()
{
    worker_->requestFetch();
}

void CMasterManageDlg::commit(const stats::UsageFetchResult& fetched)
{
    // what a failed second call left of the first one stays, as it always has
    gardenUsage_ = fetched.garden;
    // Class figures go into the session's class list, which display reads back; the garden figures
    // stay in this page.
    session_.update([&fetched](session::SessionData& s) { stats::CommitUsage(fetched.classes, s.ClassList); });
    // Only a successful fetch redraws; on any other outcome the table keeps showing the old
    // figures, although the stored ones above have already been replaced.
    if (fetched.outcome == stats::UsageFetchOutcome::Fetched)
        display(true);
}

void CMasterManageDlg::showView(bool teachers)
{
    CSkinButton* pressed = teachers ? teachersButton_ : parentsButton_;
    CSkinButton* other = teachers ? parentsButton_ : teachersButton_;
    pressed->setEnabled(false);
    teachers_ = teachers;
    {
        // the chart follows to the view's first figure; the principal may pick another
        const QSignalBlocker quiet(chart_);
        chart_->setMeasure(teachers ? stats::UsageMeasure::Flowers : stats::UsageMeasure::Logins);
    }
    display(true);
    other->setEnabled(true);
}

void CMasterManageDlg::display(bool force)
{
    // currentRow is -1 when there is no current row, and max maps that to 0, the whole garden.
    const int selection = std::max(0, classBox_->currentRow());
    // Without force, nothing happens when the selection is unchanged; for example, re-selecting
    // the row already shown does nothing.
    if (!force && selection == shownSelection_)
        return;
    shownSelection_ = selection;
    chart_->setComparingChildren(selection > 0);
    // selection - 1 turns a box row into a ClassList index, so row 0 (the whole garden) becomes
    // -1.
    const stats::UsageSnapshot shown =
        stats::TakeUsageSnapshot(gardenUsage_, session_.data().ClassList, selection - 1,
                                 teachersView() ? stats::UsageView::Teachers : stats::UsageView::Parents, chart_->measure());
    // The count is empty for the whole garden, and paintEvent then draws neither it nor the icon.
    info_ = selection == 0 ? QString() : QStringLiteral("孩子人数：%1").arg(shown.children);
    fillList(shown.table);
    chart_->showChart(shown.chart);
    // Layout runs again because the column count, and with it the table's width, may have changed.
    layOut();
    update();
}

void CMasterManageDlg::fillList(const stats::UsageTable& table)
{
    list_->SetRedraw(false);
    list_->DeleteAllItems();
    // All columns are removed and recreated from the table's headings, each with the same width
    // kUsageColumnWidth.
    while (list_->GetColumnCount() > 0)
        list_->DeleteColumn(0);
    for (int i = 0; i < table.headings.size(); ++i)
        list_->InsertColumn(i, table.headings[i], stats::kUsageColumnWidth);
    for (const stats::UsageRow& row : table.rows) {
        auto item = std::make_unique<OPERLIST_ITEM_DATE>();
        item->id = row.id;
        item->kind = row.kind;
        for (const stats::UsageCell& cell : row.cells)
            item->cells.push_back(listCell(cell));
        // release gives up the unique_ptr's hold just as the raw pointer is handed to the list.
        list_->InsertItem(list_->GetItemCount(), item.release());
    }
    list_->SetRedraw(true);
}

void CMasterManageDlg::onCellPress(LISTCTRL_DATE* row, int column)
{
    auto* item = dynamic_cast<OPERLIST_ITEM_DATE*>(row);
    // A press outside any row or past the row's cells does nothing, and dynamic_cast rejects rows
    // of any other type.
    if (!item || column < 0 || size_t(column) >= item->cells.size())
        return;
    const LISTCTRL_CELL& cell = item->cells[size_t(column)];
    // The column heading, the cell's text and link flag, the row's id and kind, and the worker's
    // current range decide whether a detail page exists; an empty result opens nothing.
    const auto request = stats::DetailRequestOf(list_->GetHeaderCtrl()->GetItemText(column),
                                                {cell.text, cell.kind == LIST_CELL_LINK, false}, item->id, item->kind,
                                                worker_->range());
    if (request)
        detailOpener()(this, session_.data(), *request);
}

bool CMasterManageDlg::openClassOf(LISTCTRL_DATE* row, int column)
{
    const auto* item = dynamic_cast<OPERLIST_ITEM_DATE*>(row);
    // This acts only in the whole-garden table and only on a class row's first two columns; any
    // other double click returns false and goes on to the list.
    if (shownSelection_ != 0 || !item || item->kind != stats::ClassUsageRow || (column != 0 && column != 1))
        return false;
    const QList<ClassInfo>& classes = session_.data().ClassList;
    for (int i = 0; i < classes.size(); ++i) {
        if (classes[i].ClassId == item->id) {
            // Setting the row emits currentRowChanged, which redraws through display; the + 1
            // skips the whole-garden row.
            classBox_->setCurrentRow(i + 1);
            return true;
        }
    }
    return false;
}

bool CMasterManageDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        LVHITTESTINFO hit;
        hit.pt = mouse->position().toPoint();
        list_->SubItemHitTest(&hit);
        // a class's name or number opens its table; elsewhere a double click presses the cell
        if (mouse->button() == Qt::LeftButton && openClassOf(list_->GetItemData(hit.iItem), hit.iSubItem))
            return true;
    }
    // Events not consumed above go on to the base filter and reach the list as usual.
    return QWidget::eventFilter(watched, event);
}

void CMasterManageDlg::ExportTable()
{
    // An empty path means the prompt was cancelled, and nothing is written.
    const QString path = savePathPrompt()(this);
    if (path.isEmpty())
        return;
    stats::TextTable table;
    const CQuelm_HeaderCtrl* header = list_->GetHeaderCtrl();
    // The export copies the list as shown: its headings, then each row's cell texts in the list's
    // order.
    for (int i = 0; i < header->GetItemCount(); ++i)
        table.headings << header->GetItemText(i);
    for (int r = 0; r < list_->GetItemCount(); ++r) {
        QStringList texts;
        for (const LISTCTRL_CELL& cell : list_->GetItemData(r)->cells)
            texts << cell.text;
        table.rows << texts;
    }
    if (!stats::SaveSpreadsheet(path, table))
        platform::messageBox(QStringLiteral("保存失败"), platform::kAppCaption, platform::MB_OK, this);
    platform::openDocument(path);
}

void CMasterManageDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setFont(gdiFont(QStringLiteral("Tahoma"), 15, 400));
    painter.setPen(Qt::black);
    const int ascent = painter.fontMetrics().ascent();
    // The label tops 30, 72 and 112 match layOut, which places each control 17 or 19 pixels below
    // its label.
    painter.drawText(30, 30 + ascent, QStringLiteral("起始时间："));
    painter.drawText(30, 72 + ascent, QStringLiteral("结束时间："));
    painter.drawText(30, 112 + ascent, QStringLiteral("选择班级："));
    if (!info_.isEmpty()) {
        // With kInfoRight at 150, the text starts 150 pixels from the right edge and the 22-pixel
        // icon starts 26 pixels to the left of that.
        const int x = width() - kInfoRight;
        if (!icon_.isNull())
            painter.drawImage(QRect(x - 26, 11, 22, 22), icon_);
        painter.drawText(x, 15 + ascent, info_);
    }
}

void CMasterManageDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void CMasterManageDlg::layOut()
{
    startPicker_->setGeometry(kColumnLeft, 30 + 17, kColumnWidth, kPickerHeight);
    endPicker_->setGeometry(kColumnLeft, 72 + 17, kColumnWidth, kPickerHeight);
    const QSize button = refreshButton_->size();
    // The buttons sit above the bottom margin and the status line's room: with a height of 500 and
    // 24-pixel buttons, buttonsTop is 500 - 6 - 20 - 24 = 450.
    const int buttonsTop = height() - kBottomMargin - kStatusLineRoom - button.height();
    refreshButton_->move(kColumnLeft, buttonsTop);
    exportButton_->move(kColumnLeft + kColumnWidth - button.width(), buttonsTop);
    // The class box runs from below its label down to a gap above the buttons, but is never less
    // than 40 pixels high.
    classBox_->setGeometry(kColumnLeft, 112 + 19, kColumnWidth, std::max(40, buttonsTop - kGap - (112 + 19)));
    const QSize tab = parentsButton_->size();
    parentsButton_->move(kListLeft, kListTop - tab.height());
    teachersButton_->move(kListLeft + tab.width() + 2, kListTop - tab.height());

    // The table is the page: it keeps the width of its columns, and the chart takes what is left
    // beside it; where that is too narrow the chart folds away below the table until asked for.
    const QRect area(QPoint(kListLeft, kListTop), QPoint(width() - kRightMargin - 1, height() - kBottomMargin - 1));
    // room for the columns, the frame and a vertical scroll bar
    const int tableWidth = list_->GetColumnCount() * stats::kUsageColumnWidth + 2 * list_->frameWidth() +
                           list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    // For example, with an area 900 wide and a table width of 560, 900 - 560 - 8 = 332 is at least
    // 300, so the chart goes beside the table.
    const bool beside = area.width() - tableWidth - kChartGap >= kChartBesideWidth;
    // The toggle is offered only when the chart cannot sit beside the table; its checked state is
    // kept in the meantime.
    chartToggle_->setVisible(!beside);
    chartToggle_->setText(chartToggle_->isChecked() ? QStringLiteral("收起图表") : QStringLiteral("显示图表"));
    chartToggle_->adjustSize();
    chartToggle_->setGeometry(area.right() + 1 - chartToggle_->width(), kListTop - tab.height(), chartToggle_->width(),
                              tab.height());
    // Placing the chart beside overrides the toggle: it is shown whether or not the toggle is
    // checked.
    const bool chartShown = beside || chartToggle_->isChecked();
    chart_->setVisible(chartShown);
    if (beside) {
        // The list gets at least its full column width and at least 11/20 of the area, and the
        // chart gets the rest; with an area of 900 and a table of 560, 900 * 11 / 20 = 495, so the
        // list is 560 wide and the chart 332.
        const int listWidth = std::max(tableWidth, area.width() * 11 / 20);
        list_->setGeometry(area.left(), area.top(), listWidth, area.height());
        chart_->setGeometry(area.left() + listWidth + kChartGap, area.top(), area.width() - listWidth - kChartGap,
                            area.height());
        chart_->setOrientation(Qt::Horizontal);
    } else if (!chartShown) {
        list_->setGeometry(area);
    } else {
        // Folded below, the list takes 11/20 of the height and the chart the rest after the gap:
        // an area 400 high gives a 220-pixel list and a 172-pixel chart.
        const int listHeight = area.height() * 11 / 20;
        list_->setGeometry(area.left(), area.top(), area.width(), listHeight);
        chart_->setGeometry(area.left(), area.top() + listHeight + kChartGap, area.width(),
                            area.height() - listHeight - kChartGap);
        chart_->setOrientation(Qt::Vertical);
    }
}
