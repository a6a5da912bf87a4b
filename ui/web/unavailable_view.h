#pragma once
// What a page or chart shows in place of the web module's view when the module could not be
// loaded: the reason, and nothing that could fail later.
#include "ui/web/chart_canvas.h"
#include "ui/web/html_view.h"

#include <QLabel>

namespace web {

// The text shown in place of a page or chart: the module and the loader's reason.
QString UnavailableText(const QString& module, const QString& problem);

class UnavailableView : public QLabel, public HtmlView {
    Q_OBJECT
public:
    UnavailableView(const QString& text, QWidget* parent);

    QWidget* widget() override { return this; }
    int contextMenuMode() const override { return contextMenuMode_; }
    void setContextMenuMode(int mode) override { contextMenuMode_ = mode; }
    QString messageCaption() const override { return messageCaption_; }
    void setMessageCaption(const QString& caption) override { messageCaption_ = caption; }
    void setScrollBarsShown(bool) override {}
    void CreateInPlace(QWidget* placeholder) override;
    // No page ever completes: a window waiting for one keeps showing this text.
    void Navigate(const QUrl&) override {}
    bool hasDocument() const override { return false; }
    void SetElementHtml(const QString&, const QString&, std::function<void(bool)> done) override;
    void HideElement(const QString&, std::function<void(bool)> done = {}) override;
    void CallPageScript(const QString&, const QStringList&, std::function<void(const QVariant&)> done = {}) override;
    QMetaObject::Connection onDocumentComplete(QObject*, std::function<void(bool)>) override { return {}; }

private:
    int contextMenuMode_ = OwnContextMenu;
    QString messageCaption_;
};

class UnavailableChart : public QLabel, public ChartCanvas {
    Q_OBJECT
public:
    UnavailableChart(const QString& text, QWidget* parent);

    QWidget* widget() override { return this; }
    void draw(const stats::UsageChart&, Qt::Orientation) override {}
};

}  // namespace web
