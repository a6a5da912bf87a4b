#pragma once
// A picture sheet: captioned shots laid out in rows.
#include <QImage>
#include <QList>
#include <QString>

class QWidget;

class GallerySheet {
public:
    explicit GallerySheet(QString title) : title_(std::move(title)) {}

    void add(const QString& caption, const QImage& shot);
    void add(const QString& caption, QWidget* widget);
    void newRow();
    bool save(const QString& path) const;

    // A top-level widget with its popups (global geometry) drawn over it.
    static QImage compose(QWidget* window, const QList<QWidget*>& popups);

private:
    struct Shot {
        QString caption;
        QImage image;
    };
    QString title_;
    QList<QList<Shot>> rows_{QList<Shot>()};
};

QString skinDirectory();
