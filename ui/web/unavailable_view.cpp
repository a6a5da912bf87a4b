#include "ui/web/unavailable_view.h"

#include "ui/web/take_place.h"

namespace web {

namespace {

void styleAsNotice(QLabel* label)
{
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(12);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

}  // namespace

QString UnavailableText(const QString& module, const QString& problem)
{
    // The notice names the module's file first and puts the loader's reason after a blank line.
    return QStringLiteral("组件 %1 未能载入，此处无法显示。请重新安装本程序。\n\n%2").arg(module, problem);
}

UnavailableView::UnavailableView(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    styleAsNotice(this);
}

void UnavailableView::CreateInPlace(QWidget* placeholder)
{
    TakePlace(this, placeholder);
    show();
}

void UnavailableView::SetElementHtml(const QString&, const QString&, std::function<void(bool)> done)
{
    // done is optional; it is called at once with false, so a caller chained on the result goes on
    // without waiting.
    if (done)
        done(false);
}

void UnavailableView::HideElement(const QString&, std::function<void(bool)> done)
{
    if (done)
        done(false);
}

void UnavailableView::CallPageScript(const QString&, const QStringList&, std::function<void(const QVariant&)> done)
{
    if (done)
        done(QVariant());
}

UnavailableChart::UnavailableChart(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    styleAsNotice(this);
}

}  // namespace web
