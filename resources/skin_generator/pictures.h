#pragma once
// Each group of the default skin's pictures, written into one directory.
#include <QImage>
#include <QString>
#include <QStringList>

namespace skin {

class Writer {
public:
    explicit Writer(QString directory) : directory_(std::move(directory)) {}
    void write(const QImage& image, const QString& name);
    bool ok() const { return failed_.isEmpty(); }
    const QStringList& failed() const { return failed_; }

private:
    QString directory_;
    QStringList failed_;
};

void writeFramePictures(Writer& out);   // bk.png, system_button.png, DigitNUM.png
void writeLoginPictures(Writer& out);   // login.png and the login window's buttons
void writeButtonPictures(Writer& out);  // but_*.bmp, home_com*.bmp
void writeIconPictures(Writer& out);    // check boxes, expand signs, list icons, icon.png

// The product icon, size × size pixels (icon.png is the 48-pixel one).
QImage productIcon(int size);

}  // namespace skin
