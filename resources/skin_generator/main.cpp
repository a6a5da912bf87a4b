// Writes the default skin into the directory given as the only argument.
#include "pictures.h"
#include "skin_style.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

namespace skin {

// A failed save is recorded rather than stopping the run, so every picture is still attempted and
// main reports all failures at the end.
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
    // --icons is recognised only as the first of exactly two arguments. In both forms, the
    // directory is the last argument.
    const bool icons = argc == 3 && QByteArray(argv[1]) == "--icons";
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: skin-generator <output directory>\n"
                             "       skin-generator --icons <output directory>   (the product icon, NxN.png)\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[argc - 1]);
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "cannot create %s\n", argv[argc - 1]);
        return 1;
    }
    skin::Writer out(directory);
    if (icons) {
        // the sizes of the desktop's icon theme
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            out.write(skin::productIcon(size), QStringLiteral("%1x%1.png").arg(size));
    } else {
        for (int scale : {1, 2}) {
            // The scale must be set before drawing, because canvas reads it when creating each
            // image and Writer::write reads it when naming the file.
            skin::setPictureScale(scale);
            skin::writeFramePictures(out);
            skin::writeLoginPictures(out);
            skin::writeButtonPictures(out);
            skin::writeIconPictures(out);
        }
    }
    for (const QString& name : out.failed())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    // The exit code is 1 if any file could not be written, 2 for a usage error, and 0 otherwise.
    return out.ok() ? 0 : 1;
}
