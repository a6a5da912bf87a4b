// Writes the default skin into the directory given as the only argument.
#include "pictures.h"
#include "skin_style.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

namespace skin {

void Writer::write(const QImage& image, const QString& name)
{
    // "bk.png" and, drawn at twice the density, "bk@2x.png"
    QString file = name;
    if (pictureScale() != 1)
        file.insert(file.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(pictureScale()));
    if (!save(image, directory_, file))
        failed_.append(file);
}

}  // namespace skin

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin-generator <output directory>\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    skin::Writer out(directory);
    for (int scale : {1, 2}) {
        skin::setPictureScale(scale);
        skin::writeFramePictures(out);
        skin::writeLoginPictures(out);
        skin::writeButtonPictures(out);
        skin::writeIconPictures(out);
    }
    for (const QString& name : out.failed())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    return out.ok() ? 0 : 1;
}
