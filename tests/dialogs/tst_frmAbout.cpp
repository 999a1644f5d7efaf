/*
 * Opens the version dialog in its real modal loop and checks its texts, the ways of closing it,
 * and its place and fixed size on the screen. A test that opens the dialog queues a lambda with
 * whenShown first, because fncStartForm does not return until the dialog has closed. Where the
 * lambda reads the dialog, it copies the values into locals, and the comparisons follow once the
 * loop has ended.
 */
#include "platform/CommandButton.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/RecordingServices.h"
#include "ui/dialogs/frmAbout.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using dialogtest::whenShown;

class tst_frmAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts();
    void versionCaption_data();
    void versionCaption();
    void closing_data();
    void closing();
    void centredEachOpening();
};

void tst_frmAbout::texts()
{
    platform::RecordingServices rec;
    frmAbout dlg(rec, nullptr);
    QString name, version;
    QWidget *focus = nullptr;
    whenShown(dlg, [&] {
        // Copied out rather than compared here: a failed QCOMPARE would return from the lambda
        // alone, before close(), and the loop would run on until the ten-second timer.
        name = dlg.findChild<QLabel *>(u"lblName"_s)->text();
        version = dlg.findChild<QLabel *>(u"lblVersion"_s)->text();
        focus = QApplication::focusWidget();
        dlg.close();
    });
    dlg.fncStartForm();
    QCOMPARE(dlg.Caption(), u"もふね顔文字のﾊﾞｰｼﾞｮﾝ情報"_s);
    QCOMPARE(name, u"もふね顔文字"_s);
    QCOMPARE(version, u"ﾊﾞｰｼﾞｮﾝ 1.47"_s);
    QCOMPARE(focus, dlg.findChild<platform::CommandButton *>(u"cmdOK"_s));
}

void tst_frmAbout::versionCaption_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("caption");

    QTest::newRow("1.47") << 1 << 47 << u"ﾊﾞｰｼﾞｮﾝ 1.47"_s;
    // The minor number is not padded: 1 and 5 give 1.5, not 1.05.
    QTest::newRow("minor below 10 has one digit") << 1 << 5 << u"ﾊﾞｰｼﾞｮﾝ 1.5"_s;
    QTest::newRow("minor 0") << 2 << 0 << u"ﾊﾞｰｼﾞｮﾝ 2.0"_s;
    QTest::newRow("three-digit numbers") << 100 << 123 << u"ﾊﾞｰｼﾞｮﾝ 100.123"_s;
}

void tst_frmAbout::versionCaption()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, caption);
    QCOMPARE(frmAbout::versionCaption(major, minor), caption);
}

enum class Way { OkClick, Return, KeypadEnter, Escape, CloseBox };

void tst_frmAbout::closing_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("OK clicked") << Way::OkClick;
    QTest::newRow("Enter") << Way::Return;
    QTest::newRow("keypad Enter") << Way::KeypadEnter;
    QTest::newRow("Esc") << Way::Escape;
    QTest::newRow("close box") << Way::CloseBox;
}

void tst_frmAbout::closing()
{
    QFETCH(Way, way);
    platform::RecordingServices rec;
    QWidget owner;
    frmAbout dlg(rec, &owner);
    int okClicks = 0;
    auto *ok = dlg.findChild<platform::CommandButton *>(u"cmdOK"_s);
    // Counts the button's own Click, so that a key which closed the form without pressing OK would
    // show as 0.
    connect(ok, &platform::CommandButton::Click, this, [&okClicks] { ++okClicks; });
    whenShown(dlg, [&] {
        switch (way) {
        case Way::OkClick:
            QTest::mouseClick(ok, Qt::LeftButton);
            break;
        case Way::Return:
            QTest::keyClick(ok, Qt::Key_Return);
            break;
        case Way::KeypadEnter:
            QTest::keyClick(ok, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Way::Escape:
            QTest::keyClick(ok, Qt::Key_Escape);
            break;
        case Way::CloseBox:
            dlg.windowHandle()->close();
            break;
        }
    });
    dlg.fncStartForm();
    QVERIFY(!dlg.isVisible());
    // The keys press OK itself, once; only the close box goes round it.
    QCOMPARE(okClicks, way == Way::CloseBox ? 0 : 1);
}

// Centred by its outer size, whatever the screen, and not resizable.
void tst_frmAbout::centredEachOpening()
{
    platform::RecordingServices rec;
    // Two screens, so that a fixed position cannot pass: the centre must come out at (9600, 7680)
    // and then at (14400, 8100).
    for (const QSizeF screen : {QSizeF(19200, 15360), QSizeF(28800, 16200)}) {
        rec.m_screen = screen;
        // Made after m_screen is set, so the dialog meets the new screen size whether it asks for
        // it on construction or on opening.
        frmAbout dlg(rec, nullptr);
        QRectF outer;
        QSize minSize, maxSize, size;
        whenShown(dlg, [&] {
            outer = QRectF(dlg.Left(), dlg.Top(), dlg.Width(), dlg.Height());
            minSize = dlg.minimumSize();
            maxSize = dlg.maximumSize();
            size = dlg.size();
            dlg.setLeft(0); // moved away before closing: the next opening is centred again
            dlg.close();
        });
        dlg.fncStartForm();
        QCOMPARE(outer.center(), QPointF(screen.width() / 2, screen.height() / 2));
        QCOMPARE(minSize, size);
        QCOMPARE(maxSize, size);
    }
}

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
