// The anchor of the start-up benchmark: a bare Qt Widgets dialog of the login window's size with a
// few plain controls, reporting its first paint with the client's own test hook.
#include "automation/first_paint.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("登录"));
    dialog.setFixedSize(600, 380);
    (new QLabel(QStringLiteral("用户名："), &dialog))->setGeometry(130, 186, 76, 28);
    (new QLabel(QStringLiteral("密　码："), &dialog))->setGeometry(130, 224, 76, 28);
    (new QLineEdit(&dialog))->setGeometry(210, 186, 230, 28);
    auto* password = new QLineEdit(&dialog);
    password->setGeometry(210, 224, 230, 28);
    password->setEchoMode(QLineEdit::Password);
    (new QCheckBox(QStringLiteral("记住密码"), &dialog))->setGeometry(210, 260, 110, 22);
    (new QPushButton(QStringLiteral("登录"), &dialog))->setGeometry(210, 294, 230, 36);
    if (qEnvironmentVariableIsSet("PONDMERE_TEST_FIRST_PAINT"))
        automation::reportFirstPaint(dialog, qEnvironmentVariable("PONDMERE_TEST_FIRST_PAINT"));
    dialog.exec();
    return 0;
}
