#pragma once

// A window of another program for the desktop suite: a left press in it starts a drag of its
// payload (text, a file URL or a picture), and the outcome of each drag is printed on stdout as
// "dropped:<action>" so that the suite can tell an accepted drop from a refused one.

#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

class QMimeData;

class DragSource final : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Text, Url, Image };

    DragSource(Kind kind, const QString &text, const QUrl &url, const QImage &image);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QMimeData *payload() const;

    Kind m_kind;
    QString m_text;
    QUrl m_url;
    QImage m_image;
};
