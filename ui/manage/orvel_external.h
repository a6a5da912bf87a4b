#pragma once
// What a page reaches as window.external: a small object of the view's, never the view's widget
// itself, so a page can call nothing but what is published here.
#include <QObject>
#include <QString>

class COrvelExternal : public QObject {
    Q_OBJECT
    // The caption the view gives script messages.
    Q_PROPERTY(QString caption READ caption NOTIFY captionChanged)
public:
    explicit COrvelExternal(QObject* parent) : QObject(parent) {}

    QString caption() const { return caption_; }
    void setCaption(const QString& caption)
    {
        if (caption == caption_)
            return;
        caption_ = caption;
        emit captionChanged();
    }

signals:
    void captionChanged();

private:
    QString caption_;
};
