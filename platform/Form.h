#pragma once

// A top-level form in the forms' terms. Top, Left, Width and Height are the outer (frame)
// geometry of the window in its normal state, in twips, kept exact: a value set by code reads
// back unchanged while the window system leaves the window where it was put; a real move or
// resize by the user or the window manager replaces them. Where the window system tells no
// positions (Wayland), Top and Left keep what was set. ScaleWidth/ScaleHeight are the client
// area (0 × 0 while minimised). Resize is raised synchronously whenever the client size changes,
// also while the form is hidden, and once at the first display.

#include <QMarginsF>
#include <QRectF>
#include <QWidget>

class QEventLoop;

namespace platform {

class Form : public QWidget
{
    Q_OBJECT
public:
    // Asks the window system now for the frame of a form with these flags, so that creating
    // the form later does not wait for the answer (start-up does other work meanwhile).
    static void requestFrame(Qt::WindowFlags flags);

    enum WindowStateCode { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

    explicit Form(const QString &objectName, QWidget *parent = nullptr,
                  Qt::WindowFlags flags = Qt::Window);

    float Top() const { return float(m_normal.top()); }
    float Left() const { return float(m_normal.left()); }
    float Width() const { return float(m_normal.width()); }
    float Height() const { return float(m_normal.height()); }
    void setTop(float v);
    void setLeft(float v);
    void setWidth(float v);
    void setHeight(float v);
    // Sets the client area (design size), keeping the top left corner.
    void setClientSize(float width, float height);
    // A client area the user cannot resize (a fixed border); the outer size then counts the
    // frame the window manager gives such windows.
    void setFixedClientSize(float width, float height);

    float ScaleWidth() const;
    float ScaleHeight() const;

    int WindowState() const;
    void setWindowState(int state);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // Shows the form modeless and returns once the window system has mapped it and told its
    // frame (bounded wait, no user input handled meanwhile), so that what follows sees the
    // final client size.
    void Show();
    // Shows the form modally (application modal) and returns once it has been closed (Unload).
    void ShowModal();
    // Closes the form (its window goes away; the object and its members stay readable).
    void Unload();

    // While deferred, a request to close (close box, window manager, code) is held back and
    // carried out once deferring ends: a form that is still being set up closes only after.
    void setCloseDeferred(bool deferred);

Q_SIGNALS:
    void Resize();
    void QueryUnload();
    void MouseMove(int buttons, int shift, float x, float y);

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    bool m_closeDeferred = false;
    bool m_closePending = false;
    void applyGeometry();
    void clientChanged(float oldW, float oldH);
    void refreshFrame();
    bool isNormalState() const;
    QRect normalPixels() const;

    QRectF m_normal{0, 0, 0, 0}; // outer geometry, twips
    // The frame around the client area in twips, as the window system reports it; before the
    // first display the window manager's estimate where it gives one, else 0.
    QMarginsF m_frame;
    QSizeF m_reported{-1, -1}; // the client size the last Resize was raised for, twips
    QString m_caption;
    bool m_frameKnown = false;
    bool m_clientPinned = false; // the client size was set last: a frame made known adds to it
    bool m_applying = false;
    bool m_settling = false; // Show() waits for the window manager
    bool m_shownOnce = false;
    QEventLoop *m_modalLoop = nullptr;
};

} // namespace platform
