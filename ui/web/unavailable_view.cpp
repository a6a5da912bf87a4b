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

QString UnavailableText(const QString& problem)
{
    return QStringLiteral("网页组件 libPondmere_web.so 未能载入，此处无法显示。请重新安装本程序。\n\n%1").arg(problem);
}

UnavailableView::UnavailableView(const QString& problem, QWidget* parent) : QLabel(UnavailableText(problem), parent)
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

UnavailableChart::UnavailableChart(const QString& problem, QWidget* parent) : QLabel(UnavailableText(problem), parent)
{
    styleAsNotice(this);
}

}  // namespace web
