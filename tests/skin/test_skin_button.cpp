/*
 * Tests which picture the skinned button draws in each state, its disabled caption, its sizing by
 * setImages, the check and radio kinds, and the pushed look while the mouse is held. Pictures
 * writes five solid 60 x 24 bitmaps into a temporary folder, one colour per state. Reading a
 * single pixel of a grab therefore tells which picture was drawn. Absent optional pictures are
 * passed as empty strings, and in those rows the normal picture is expected instead.
 */
#include "mouse_events.h"
#include "ui/controls/skin_button.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Solid pictures, one colour per state, so a grab tells which one was drawn.
struct Pictures {
    // Each state's picture is saved as a BMP. The folder and its files are removed when Pictures
    // is destroyed.
    Pictures()
    {
        for (const auto& [name, colour] : {std::pair{"normal", QColor(200, 0, 0)}, std::pair{"pressed", QColor(0, 160, 0)},
                                           std::pair{"hover", QColor(0, 0, 200)}, std::pair{"disabled", QColor(90, 90, 90)},
                                           std::pair{"focus", QColor(200, 200, 0)}}) {
            QImage image(60, 24, QImage::Format_RGB32);
            image.fill(colour);
            image.save(path(name));
        }
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name) + QStringLiteral(".bmp")); }
    // An empty string stands for an absent picture, which is how the fallback to the normal
    // picture is tested.
    QString optional(bool present, const char* name) const { return present ? path(name) : QString(); }
    QTemporaryDir dir;
};

QColor cornerOf(QWidget& w)
{
    // One pixel near the top-left corner is enough, since every picture is a single solid colour.
    return w.grab().toImage().pixelColor(2, 2);
}

}  // namespace

class TestSkinButton : public QObject {
    Q_OBJECT
private slots:
    void imageFollowsState_data();
    void imageFollowsState();
    void disabledCaptionIsEmbossed();
    void setImagesSizesTheButtonAndStretches();
    void checkAndRadioKinds();
    void pushedLookFollowsTheCursorWhileCaptured();
};

void TestSkinButton::imageFollowsState_data()
{
    QTest::addColumn<bool>("withHover");
    QTest::addColumn<bool>("withDisabled");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("expected");
    // These are the same colours Pictures writes, so each row's expected value names the picture
    // that should be shown.
    const QColor normal(200, 0, 0), pressed(0, 160, 0), hover(0, 0, 200), disabled(90, 90, 90), focus(200, 200, 0);
    QTest::newRow("normal") << true << true << "normal" << normal;
    QTest::newRow("hover") << true << true << "hover" << hover;
    // Without a hover picture, hovering shows the normal one. The last row applies the same rule
    // to a disabled button without a disabled picture.
    QTest::newRow("hover without a hover image") << false << true << "hover" << normal;
    QTest::newRow("pressed") << true << true << "pressed" << pressed;
    QTest::newRow("focused") << true << true << "focused" << focus;
    // With both hover and focus applied, the hover picture is expected, not the focus one.
    QTest::newRow("hover wins over focus") << true << true << "hover+focused" << hover;
    QTest::newRow("disabled") << true << true << "disabled" << disabled;
    QTest::newRow("disabled without a disabled image") << true << false << "disabled" << normal;
}

void TestSkinButton::imageFollowsState()
{
    QFETCH(bool, withHover);
    QFETCH(bool, withDisabled);
    QFETCH(QString, state);
    QFETCH(QColor, expected);
    Pictures pictures;
    QWidget window;
    CSkinButton button(QStringLiteral("确定"), &window);
    button.setImages(pictures.path("normal"), pictures.path("pressed"), pictures.optional(withHover, "hover"),
                     pictures.optional(withDisabled, "disabled"), pictures.path("focus"));
    window.show();
    // The state is matched by substring so that "hover+focused" applies both hover and focus.
    if (state.contains(QLatin1String("hover")))
        hoverAt(&button, QPoint(10, 10));
    if (state.contains(QLatin1String("focused"))) {
        // The window is activated before setFocus so the button can take focus. The QVERIFY stops
        // the row if focus was still refused.
        QApplication::setActiveWindow(&window);
        button.setFocus();
        QVERIFY(button.hasFocus());
    }
    // setDown shows the pressed state without a real mouse press.
    if (state == QLatin1String("pressed"))
        button.setDown(true);
    if (state == QLatin1String("disabled"))
        button.setEnabled(false);
    QCOMPARE(cornerOf(button), expected);
}

void TestSkinButton::disabledCaptionIsEmbossed()
{
    Pictures pictures;
    CSkinButton button(QStringLiteral("确定"), nullptr);
    button.setImages(pictures.path("normal"), {}, {}, {}, {});
    button.setEnabled(false);
    const QImage shot = button.grab().toImage();
    // The expected colours come from the button's own palette: the disabled text colour and the
    // light colour.
    const QColor grey = button.palette().color(QPalette::Disabled, QPalette::Text);
    const QColor light = button.palette().color(QPalette::Light);
    // the caption is anti-aliased: look for pixels close to each colour
    const auto near = [](const QColor& a, const QColor& b) {
        // Channels whose differences add up to less than 40 count as near. For example, (128, 128,
        // 128) against (140, 135, 130) sums to 12 + 7 + 2 = 21.
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
    };
    bool hasGrey = false, hasLight = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            hasGrey |= near(shot.pixelColor(x, y), grey);
            hasLight |= near(shot.pixelColor(x, y), light);
        }
    QVERIFY(hasGrey);
    QVERIFY(hasLight);
}

void TestSkinButton::setImagesSizesTheButtonAndStretches()
{
    Pictures pictures;
    CSkinButton button;
    button.setGeometry(30, 40, 200, 100);
    button.setImages(pictures.path("normal"), {}, {}, {}, {});
    // setImages resizes the button to the 60 x 24 picture but keeps the top-left (30, 40) of the
    // earlier geometry.
    QCOMPARE(button.geometry(), QRect(30, 40, 60, 24));
    QCOMPARE(button.drawMode(), CSkinButton::Stretched);
    button.resize(120, 48);
    // At 120 x 48, the pixel (115, 44) lies outside a 60 x 24 area. It is red only if the picture
    // is stretched over the whole button.
    QCOMPARE(button.grab().toImage().pixelColor(115, 44), QColor(200, 0, 0));
    button.setDrawMode(CSkinButton::OwnSize);
    // In OwnSize mode the picture keeps its 60 x 24 size, leaving (115, 44) uncovered.
    QVERIFY(button.grab().toImage().pixelColor(115, 44) != QColor(200, 0, 0));
}

void TestSkinButton::checkAndRadioKinds()
{
    Pictures pictures;
    QWidget window;
    CSkinButton check(&window, CSkinButton::Kind::CheckBox);
    CSkinButton radio(&window, CSkinButton::Kind::RadioButton);
    CSkinButton push(&window);
    for (CSkinButton* b : {&check, &radio, &push})
        b->setImages(pictures.path("normal"), pictures.path("pressed"), {}, {}, {});
    window.show();
    // Every button is clicked twice. The check box toggles back off, the radio stays set, and the
    // push button never holds a check.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(&check, Qt::LeftButton);
        QTest::mouseClick(&radio, Qt::LeftButton);
        QTest::mouseClick(&push, Qt::LeftButton);
    }
    QVERIFY(!check.getCheck());  // toggled twice
    QVERIFY(radio.getCheck());   // set, never cleared by a click
    QVERIFY(!push.getCheck());
    QTest::mouseClick(&check, Qt::LeftButton);
    QVERIFY(check.getCheck());
    // A checked button is drawn with the pressed picture, and clearing the check returns it to the
    // normal one.
    QCOMPARE(cornerOf(check), QColor(0, 160, 0));  // a checked button looks pressed
    check.setCheck(false);
    QCOMPARE(cornerOf(check), QColor(200, 0, 0));
}

void TestSkinButton::pushedLookFollowsTheCursorWhileCaptured()
{
    Pictures pictures;
    QWidget window;
    window.resize(300, 200);
    CSkinButton button(&window, CSkinButton::Kind::CheckBox);
    button.setImages(pictures.path("normal"), pictures.path("pressed"), {}, {}, {});
    window.show();
    // The press shows the pressed picture. Moving to (200, 150), outside the 60 x 24 button while
    // still held, falls back to the normal picture.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(cornerOf(button), QColor(0, 160, 0));
    QTest::mouseMove(&button, QPoint(200, 150));
    QCOMPARE(cornerOf(button), QColor(200, 0, 0));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 150));
    QVERIFY(!button.getCheck());  // released outside: no toggle
}

QTEST_MAIN(TestSkinButton)
#include "test_skin_button.moc"
