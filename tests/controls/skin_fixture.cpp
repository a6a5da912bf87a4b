/*
 * Builds a temporary program directory whose skin/ folder holds six single-colour pictures, saved
 * under the names the controls load.
 */
#include "skin_fixture.h"

#include <QDir>
#include <QImage>

SkinFixture::SkinFixture()
{
    // skin/ is created first because QImage::save does not create missing directories.
    QDir(dir_.path()).mkpath(QStringLiteral("skin"));
    write(QStringLiteral("checkbox_hot_select.bmp"), kCheckBoxSize, kChecked);
    write(QStringLiteral("checkbox_hot.bmp"), kCheckBoxSize, kUnchecked);
    write(QStringLiteral("indeterminate.bmp"), kCheckBoxSize, kIndeterminate);
    write(QStringLiteral("expand.png"), QSize(9, 9), kExpand);
    write(QStringLiteral("unexpand.png"), QSize(9, 9), kCollapse);
    write(QStringLiteral("bk.png"), QSize(40, 40), kBackground);
}

void SkinFixture::write(const QString& name, QSize size, const QColor& colour) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(dir_.filePath(QStringLiteral("skin/") + name));
}
