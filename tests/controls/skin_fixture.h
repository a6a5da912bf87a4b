#pragma once
// A program directory whose skin/ holds plain single-colour pictures, so that tests can tell
// by colour which picture was drawn where.
#include <QColor>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

class SkinFixture {
public:
    static inline const QColor kChecked{0, 0, 255};
    static inline const QColor kUnchecked{0, 255, 0};
    static inline const QColor kIndeterminate{255, 0, 255};
    static inline const QColor kBackground{40, 140, 220};
    static inline const QColor kExpand{255, 255, 0};
    static inline const QColor kCollapse{0, 255, 255};
    static inline const QSize kCheckBoxSize{15, 15};

    SkinFixture();
    QString programDirectory() const { return dir_.path() + QLatin1Char('/'); }
    // Writes skin/<name> as a single-colour picture of the given size.
    void write(const QString& name, QSize size, const QColor& colour) const;

private:
    QTemporaryDir dir_;
};
