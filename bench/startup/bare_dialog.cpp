// The anchor of the start-up benchmark: a bare Qt Widgets dialog of the login window's size with a
// few plain controls, reporting its first paint the way the client's test hook does.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>

namespace {

class FirstPaint : public QObject {
public:
    FirstPaint(QDialog& d, QString path) : QObject(&d), dialog_(d), path_(std::move(path)) { d.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Paint && !done_) {
            done_ = true;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            QFile file(path_);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write("paint_ns=" + QByteArray::number(qint64(std::chrono::nanoseconds(now).count())) + "\n");
            QTimer::singleShot(0, &dialog_, &QDialog::reject);
        }
        return false;
    }

private:
    QDialog& dialog_;
    QString path_;
    bool done_ = false;
};

}  // namespace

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
        new FirstPaint(dialog, qEnvironmentVariable("PONDMERE_TEST_FIRST_PAINT"));
    dialog.exec();
    return 0;
}
