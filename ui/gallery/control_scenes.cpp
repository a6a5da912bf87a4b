// The skin button, the link label and the autocomplete edit in their states.
#include "gallery_sheet.h"
#include "scenes.h"
#include "ui/controls/auto_complete_edit.h"
#include "ui/controls/auto_complete_list.h"
#include "ui/controls/link_label.h"
#include "ui/controls/skin_button.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString skin(const char* name)
{
    return skinDirectory() + QLatin1String(name);
}

enum class State { Normal, Hover, Pressed, Disabled };

// Shoots the button in a white host window of its own size. The button is borrowed: it is
// reparented into the local host for the grab and given back with no parent before the host is
// destroyed.
QImage shoot(CSkinButton& button, State state)
{
    QWidget host;
    host.setAutoFillBackground(true);
    host.setPalette(QPalette(Qt::white));
    button.setParent(&host);
    button.move(0, 0);
    host.resize(button.size());
    host.show();
    if (state == State::Hover) {
        // A made-up enter event sets hovering_ through enterEvent, since no real pointer is over
        // the button.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&button, &enter);
    }
    // Disabled is applied after down, and paintEvent ignores down on a disabled button, so the
    // disabled shot never looks pressed.
    button.setDown(state == State::Pressed);
    button.setEnabled(state != State::Disabled);
    QImage shot = host.grab().toImage();
    button.setParent(nullptr);
    return shot;
}

void addStates(GallerySheet& sheet, const QString& name, const QStringList& images, const QString& caption,
               const QColor& text = Qt::black)
{
    // Ordered like State, since labels is indexed by int(state).
    const char* labels[] = {"常态", "悬停", "按下", "禁用"};
    for (State state : {State::Normal, State::Hover, State::Pressed, State::Disabled}) {
        CSkinButton button(caption, nullptr);
        // QStringList::value gives an empty string past the end, so shorter lists leave the later
        // slots, such as focus, empty.
        button.setImages(images.value(0), images.value(1), images.value(2), images.value(3), images.value(4));
        button.setTextColour(text);
        sheet.add(name + QLatin1Char(' ') + QString::fromUtf8(labels[int(state)]), shoot(button, state));
    }
    sheet.newRow();
}

}  // namespace

bool renderButtons(const QString& directory)
{
    GallerySheet sheet(QStringLiteral("CSkinButton"));
    // Each list follows setImages order: normal, pressed, hover, disabled, focus.
    addStates(sheet, QStringLiteral("登录"), {skin("login1.bmp"), skin("login3.bmp"), skin("login2.bmp"), skin("login1.bmp")},
              QStringLiteral("登  录"), Qt::white);
    addStates(sheet, QStringLiteral("刷新"), {skin("but_01.bmp"), skin("but_03.bmp"), skin("but_02.bmp"), skin("but_01.bmp")},
              QStringLiteral("刷新"));
    addStates(sheet, QStringLiteral("家长操作"), {skin("but_12.bmp"), skin("but_11.bmp"), skin("but_11.bmp"), skin("but_11.bmp")},
              QStringLiteral("家长操作"));
    // Three pictures and no caption; with no disabled picture, the disabled shot shows the normal
    // one.
    addStates(sheet, QStringLiteral("关闭"), {skin("close1.bmp"), skin("close3.bmp"), skin("close2.bmp")}, {});
    addStates(sheet, QStringLiteral("最小化"), {skin("min1.bmp"), skin("min3.bmp"), skin("min2.bmp")}, {});
    addStates(sheet, QStringLiteral("代理"), {skin("proxyset1.bmp"), skin("proxyset2.bmp"), skin("proxyset2.bmp")}, {});
    for (const char* page : {"home_com1", "home_com2", "home_com7"}) {
        const QString a = skinDirectory() + QLatin1String(page) + QStringLiteral("-1.bmp");
        const QString b = skinDirectory() + QLatin1String(page) + QStringLiteral("-2.bmp");
        // The -2 picture fills normal, hover and focus, and the -1 picture fills pressed and
        // disabled.
        addStates(sheet, QLatin1String(page), {b, a, b, a, b}, {});
    }
    // a check-box kind, checked, and a button without pictures
    CSkinButton check(QStringLiteral("记住密码"), nullptr, CSkinButton::Kind::CheckBox);
    check.setImages(skin("but_12.bmp"), skin("but_11.bmp"), skin("but_12.bmp"), {}, {});
    // Checked, so even the normal-state shot shows the pressed picture.
    check.setCheck(true);
    sheet.add(QStringLiteral("复选 已选"), shoot(check, State::Normal));
    CSkinButton bare(QStringLiteral("无图片"), nullptr);
    // With no pictures, pick finds nothing and the button is filled with the palette's button
    // colour at this explicit size.
    bare.resize(80, 26);
    sheet.add(QStringLiteral("缺图 常态"), shoot(bare, State::Normal));
    return sheet.save(QDir(directory).filePath(QStringLiteral("skin_button.png")));
}

bool renderLinks(const QString& directory)
{
    GallerySheet sheet(QStringLiteral("CLinkLabel"));
    const char* labels[] = {"常态", "悬停", "已访问"};
    // i selects the normal, hover and visited shots in turn.
    for (int i = 0; i < 3; ++i) {
        QWidget host;
        host.resize(120, 28);
        CLinkLabel link(QStringLiteral("修改密码"), &host);
        link.setGeometry(0, 0, 120, 28);
        link.setAlignment(Qt::AlignCenter);
        host.show();
        if (i == 1) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(&link, &enter);
        }
        link.setVisited(i == 2);
        sheet.add(QString::fromUtf8(labels[i]), &host);
    }
    return sheet.save(QDir(directory).filePath(QStringLiteral("link_label.png")));
}

bool renderAutoComplete(const QString& directory)
{
    GallerySheet sheet(QStringLiteral("CAutoCompleteEdit"));
    // Mixed-case Latin names and Chinese names, with a few that start with none of the typed
    // texts.
    const QStringList names = {"Lily", "lisa", "LIAM", "Li Na", "Linda", "Lina", "Lionel", "Lisette", "Livia", "Lizzy",
                               "Bob", "Olivia", "李娜", "李明", "林小雨"};
    for (const QString& typed : {QStringLiteral("li"), QStringLiteral("lin"), QStringLiteral("李")}) {
        QWidget window;
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(QColor(242, 252, 251)));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("按姓名搜索：")));
        auto* edit = new QLineEdit;
        edit->setFixedWidth(220);
        layout->addWidget(edit);
        layout->addStretch();
        window.resize(260, 90);
        CAutoCompleteEdit completer;
        completer.attach(edit);
        for (const QString& name : names)
            completer.addString(name);
        window.show();
        edit->setFocus();
        // The text arrives at the focused edit as an input-method commit, not through setText.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(edit, &commit);
        // Only for "li", the text moveSelection(2) returns is put into the edit.
        if (typed == QLatin1String("li"))
            edit->setText(completer.dropDown()->moveSelection(2));
        // Lets pending layout and paint events run before the grab.
        QApplication::processEvents();
        // The drop-down is a separate widget, so compose draws it together with the window.
        sheet.add(QStringLiteral("输入 \"%1\"").arg(typed), GallerySheet::compose(&window, {completer.dropDown()}));
    }
    return sheet.save(QDir(directory).filePath(QStringLiteral("auto_complete.png")));
}
