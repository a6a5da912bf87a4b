#pragma once
// The page "应用情况" of the main window: how families and teachers used the service over a date
// range, for the whole garden (one row per class) or one class (one row per child), in the
// parents' or the teachers' view, with a comparison chart beside the table, detail pages behind
// the counts and the export of the table as a spreadsheet.
#include "core/stats/usage_table.h"
#include "db/records.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

class CQuelm_MsgListCtrl;
class CSkinButton;
class CUsageChartView;
class QDateEdit;
class QListWidget;
class QToolButton;
struct LISTCTRL_DATE;

namespace session {
struct SessionData;
class Session;
}
namespace stats {
class StatisticsWorker;
struct UsageFetchResult;
}

class CMasterManageDlg : public QWidget {
    Q_OBJECT
public:
    // Where the export goes: asks the principal; empty when cancelled. Tests put their own.
    using SavePathPrompt = std::function<QString(QWidget* parent)>;
    static SavePathPrompt setSavePathPrompt(SavePathPrompt prompt);
    // Shows a detail page (modal). Tests put their own.
    using DetailOpener = std::function<void(QWidget* parent, const session::SessionData& session, const stats::UsageDetailRequest& request)>;
    static DetailOpener setDetailOpener(DetailOpener opener);

    // Starts the first fetch as soon as events are handled.
    CMasterManageDlg(session::Session& session, QWidget* parent, const QRect& rect);
    ~CMasterManageDlg() override;

    // The close operation at exit: ends the worker (cutting a running fetch). The page is
    // deleted by its owner afterwards.
    void Close();

    // Refresh button and F5.
    void StartFetch();
    // The export button.
    void ExportTable();

    bool teachersView() const { return teachers_; }
    QString infoText() const { return info_; }
    CQuelm_MsgListCtrl* list() const { return list_; }
    QListWidget* classBox() const { return classBox_; }
    QDateEdit* startPicker() const { return startPicker_; }
    QDateEdit* endPicker() const { return endPicker_; }
    CSkinButton* parentsButton() const { return parentsButton_; }
    CSkinButton* teachersButton() const { return teachersButton_; }
    CSkinButton* refreshButton() const { return refreshButton_; }
    CSkinButton* exportButton() const { return exportButton_; }
    CUsageChartView* chart() const { return chart_; }
    // Shows or folds the chart below the table where it does not fit beside it.
    QToolButton* chartToggle() const { return chartToggle_; }
    stats::StatisticsWorker* worker() const { return worker_.get(); }
    const UsageRecord& gardenUsage() const { return gardenUsage_; }

signals:
    // Progress of the fetch, for the main window's status line.
    void statusText(const QString& text, int displayMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpControls();
    void showView(bool teachers);
    void commit(const stats::UsageFetchResult& fetched);
    void display(bool force);
    void fillList(const stats::UsageTable& table);
    void onCellPress(LISTCTRL_DATE* row, int column);
    bool openClassOf(LISTCTRL_DATE* row, int column);
    void layOut();

    session::Session& session_;
    // the list reports presses through it
    CQuelm_MsgListCtrl* list_;
    QListWidget* classBox_;
    QDateEdit* startPicker_;
    QDateEdit* endPicker_;
    CSkinButton* parentsButton_;
    CSkinButton* teachersButton_;
    CSkinButton* refreshButton_;
    CSkinButton* exportButton_;
    CUsageChartView* chart_;
    QToolButton* chartToggle_;
    QImage icon_;
    std::unique_ptr<stats::StatisticsWorker> worker_;
    // the garden's total; the classes' and children's figures live in the session
    UsageRecord gardenUsage_;
    int shownSelection_ = -1;
    QString info_;
    bool teachers_ = false;
    bool closed_ = false;
};
