#include "ui/main/update_dlg.h"

#include <QLineEdit>

CUpdateDlg::CUpdateDlg(QWidget* parent) : QDialog(parent), status_(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("更新框"));
    setFixedSize(340, 76);
    status_->setObjectName(QStringLiteral("status"));
    status_->setReadOnly(true);
    status_->setFocusPolicy(Qt::NoFocus);
    status_->setGeometry(14, 24, width() - 28, 26);
}

void CUpdateDlg::SetStatusText(const QString& text)
{
    status_->setText(text);
}

QString CUpdateDlg::statusText() const
{
    return status_->text();
}
