// The desktop facade: the desktop implementation on the offscreen platform, the application
// values, fonts and the command button.

#include "platform/App.h"
#include "platform/CommandButton.h"
#include "platform/DataObject.h"
#include "platform/Fonts.h"
#include "platform/QtTranslations.h"
#include "platform/Services.h"
#include "platform/TextBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStringDecoder>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Answers the next message box by its button `which`, recording what it showed.
struct BoxAnswerer
{
    // `title` is the box's windowTitle property, `shownTitle` the title its native window got.
    // They can differ, since Qt treats "[*]" in a window title as a placeholder.
    QString title, text, shownTitle;
    QStringList buttonTexts;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    // Call this before opening the box: msgBox blocks until it is answered, and the zero timer
    // fires inside the box's own event loop. The answerer has to outlive that call because the
    // lambda writes to its members. The lists are appended to and not cleared, so use one answerer
    // for each box.
    void answer(QMessageBox::StandardButton which, QObject *context)
    {
        QTimer::singleShot(0, context, [this, which] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            shownTitle = box->windowHandle() ? box->windowHandle()->title() : QString();
            text = box->text();
            for (QAbstractButton *b : box->buttons())
                buttonTexts.append(b->text());
            // Sorted, like the button values below, so that the comparison does not depend on the
            // order in which the box lists its buttons.
            buttonTexts.sort();
            icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                buttons.append(box->standardButton(b));
            std::sort(buttons.begin(), buttons.end());
            if (which == QMessageBox::NoButton)
                box->reject(); // Esc or the close box
            else
                box->button(which)->click();
        });
    }
};

} // namespace

namespace {
#ifdef Q_OS_WIN
// Whether other programs on this desktop end lines with a bare LF. It decides which clipboard text
// the line end tests expect.
constexpr bool desktopUsesLf = false;
#else
constexpr bool desktopUsesLf = true;
#endif
} // namespace

// Each desktop test makes its own services object, but the clipboard, the installed translations
// and the font substitutes belong to the whole process and carry over. QTest runs the slots in the
// order declared here, so the message box tests come before the Japanese Qt translations are
// installed.
class tst_Services final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionText();
    void desktopMsgBox_data();
    void desktopMsgBox();
    void desktopMsgBoxTitleAndRetryButtons();
    void qtTranslationsOnAJapaneseDesktop();
    void desktopClipboard();
    void lineEndsAtTheBoundary_data();
    void lineEndsAtTheBoundary();
    void desktopValues();
    void desktopDoEventsRunsWaitingEvents();
    void desktopSetWindowPosKeepsTheWindow();
    void japaneseFonts_data();
    void japaneseFonts();
    void fixedGothicWidths_data();
    void fixedGothicWidths();
    void fixedGothicDrawsEveryDoubleByteCharacterFullWidth();
    void commandButton();
};

void tst_Services::versionText()
{
    QCOMPARE(App::versionText(), u"1.47"_s);
    // The second number is not padded: 5 gives "1.5", not "1.05".
    QCOMPARE(App::versionText(1, 5), u"1.5"_s);
    QCOMPARE(App::Title(), u"もふね顔文字"_s);
}

void tst_Services::desktopMsgBox_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press"); // QMessageBox::StandardButton, NoButton: Esc
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("shown");
    using B = QMessageBox;
    const QList<B::StandardButton> ok{B::Ok}, okCancel{B::Ok, B::Cancel},
            retryCancel{B::Retry, B::Cancel}; // sorted by value
    // The first number is the sum of a button set and an icon. OK alone is 0, OK Cancel 1 and
    // Retry Cancel 5; the error icon adds 16 and the warning icon 48. So 49 is a warning with OK
    // Cancel, and 21 is an error with Retry Cancel.
    QTest::newRow("OK only") << 0 << int(B::Ok) << int(vbOK) << int(B::NoIcon) << ok;
    // Closing a box that has no Cancel button still counts as OK, while with OK Cancel the same
    // key gives vbCancel.
    QTest::newRow("OK only, Esc") << 0 << int(B::NoButton) << int(vbOK) << int(B::NoIcon) << ok;
    QTest::newRow("error icon") << 16 << int(B::Ok) << int(vbOK) << int(B::Critical) << ok;
    QTest::newRow("warning, OK Cancel: OK")
            << 49 << int(B::Ok) << int(vbOK) << int(B::Warning) << okCancel;
    QTest::newRow("OK Cancel: Esc")
            << 1 << int(B::NoButton) << int(vbCancel) << int(B::NoIcon) << okCancel;
    QTest::newRow("Retry Cancel: Retry")
            << 5 << int(B::Retry) << int(vbRetry) << int(B::NoIcon) << retryCancel;
    QTest::newRow("error, Retry Cancel: Cancel")
            << 21 << int(B::Cancel) << int(vbCancel) << int(B::Critical) << retryCancel;
}

void tst_Services::desktopMsgBox()
{
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, result);
    QFETCH(int, icon);
    QFETCH(QList<QMessageBox::StandardButton>, shown);
    auto desktop = makeDesktopServices();
    BoxAnswerer answerer;
    // Queued first, since the msgBox call below does not return until a button is pressed.
    answerer.answer(QMessageBox::StandardButton(press), this);
    QCOMPARE(desktop->msgBox(nullptr, u"helpファイルがありません"_s, buttons, u"もふね顔文字"_s),
             result);
    QCOMPARE(answerer.title, u"もふね顔文字"_s);
    QCOMPARE(answerer.text, u"helpファイルがありません"_s);
    QCOMPARE(int(answerer.icon), icon);
    QCOMPARE(answerer.buttons, shown);
}

// The title shows as it is (a caption may hold Qt's "[*]"), and the retry box's buttons read as
// its Japanese text names them.
void tst_Services::desktopMsgBoxTitleAndRetryButtons()
{
    auto desktop = makeDesktopServices();
    BoxAnswerer answerer;
    answerer.answer(QMessageBox::Retry, this);
    QCOMPARE(desktop->msgBox(nullptr, u"［再試行］［キャンセル］"_s, vbRetryCancel, u"(^[*]^)"_s),
             int(vbRetry));
    // Read from the native window, because Qt would drop an unescaped "[*]" there while
    // windowTitle() still returned it.
    QCOMPARE(answerer.shownTitle, u"(^[*]^)"_s);
    // Qt's own Japanese texts are not installed yet when this slot runs in order, so these names
    // have to come from the message box code itself. They stand in sorted order, not in the order
    // shown.
    QCOMPARE(answerer.buttonTexts, QStringList({u"キャンセル"_s, u"再試行"_s}));
}

void tst_Services::qtTranslationsOnAJapaneseDesktop()
{
    // Looks the text up anew at each call, so the same lambda shows the state before and after a
    // translation is installed.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    // For an English locale nothing is installed, the result is false and Qt's source texts stay.
    // This has to be checked before the Japanese call, whose translator remains in place
    // afterwards.
    QVERIFY(!installQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates)));
    QCOMPARE(cancel(), u"Cancel"_s);
    QVERIFY2(installQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan)),
             "qtbase_ja.qm (qt6-translations-l10n, a run dependency) is not installed");
    QCOMPARE(cancel(), u"キャンセル"_s);
    // The sub-window's context menu, and a save error of Qt's own wording.
    TextBox box(u"txtKao"_s, nullptr);
    // The caller owns the menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList actions;
    // Separators have no text to compare. An action's text may carry its shortcut after a tab, so
    // only the part before the tab is kept.
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            actions << action->text().section(u'\t', 0, 0);
    QCOMPARE(actions,
             QStringList({u"元に戻す(&U)"_s, u"やり直す(&R)"_s, u"切り取り(&T)"_s, u"コピー(&C)"_s,
                          u"貼り付け(&P)"_s, u"削除"_s, u"すべてを選択"_s}));
    QCOMPARE(QCoreApplication::translate("QSaveFile", "Existing file %1 is not writable"),
             u"既存のファイル %1 は書き込み可能ではありません"_s);
}

void tst_Services::desktopClipboard()
{
    auto desktop = makeDesktopServices();
    // The desktop's programs end lines with LF (Windows' with CR LF); the entries hold CR LF.
    QVERIFY(desktop->clipboardSetText(u"(^_^)\r\n(-_-)"_s));
    // Reads the clipboard directly, past the facade, to see what another program would get.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             desktopUsesLf ? u"(^_^)\n(-_-)"_s : u"(^_^)\r\n(-_-)"_s);
    QCOMPARE(desktop->clipboardHasText(), std::optional<bool>(true));
    // Reading back through the facade restores the CR LF, so on either kind of desktop the entry
    // returns as it went out.
    QCOMPARE(desktop->clipboardText(), std::optional<QString>(u"(^_^)\r\n(-_-)"_s));
    auto *picture = new QMimeData;
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    // The clipboard takes ownership of `picture`, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(picture);
    // An optional holding false, not an empty one: the clipboard could be asked, and it holds only
    // an image.
    QCOMPARE(desktop->clipboardHasText(), std::optional<bool>(false));
}

void tst_Services::lineEndsAtTheBoundary_data()
{
    QTest::addColumn<QString>("entry"); // as the program holds it
    QTest::addColumn<QString>("desktop"); // as another program gets it
    QTest::addColumn<QString>("back"); // that text taken back in (G, a drop)
    if (!desktopUsesLf) {
        // Windows' programs end lines with CR LF, as the entries do: nothing is converted.
        for (const QString &text : {u"a\r\nb\r\n"_s, u"a\rb"_s, u"a\nb"_s, u"\r\n\r\r\n\n"_s})
            QTest::addRow("%s",
                          qPrintable(QString(text).replace(u'\r', u"CR"_s).replace(u'\n', u"LF"_s)))
                    << text << text << text;
        return;
    }
    QTest::newRow("CR LF") << u"a\r\nb\r\n"_s << u"a\nb\n"_s << u"a\r\nb\r\n"_s;
    QTest::newRow("a lone CR stays") << u"a\rb"_s << u"a\rb"_s << u"a\rb"_s;
    // Not every text survives the round trip: a lone LF leaves unchanged but cannot be told from a
    // converted CR LF when it returns.
    QTest::newRow("a lone LF becomes CR LF coming in") << u"a\nb"_s << u"a\nb"_s << u"a\r\nb"_s;
    // Going out, each CR LF pair becomes LF and the lone CR stays, which leaves LF, CR, LF, LF.
    // Coming in, that CR and the LF after it read as one pair and the other two LFs gain a CR, so
    // three CR LF come back from four line ends.
    QTest::newRow("mixed") << u"\r\n\r\r\n\n"_s << u"\n\r\n\n"_s << u"\r\n\r\n\r\n"_s;
    QTest::newRow("no line end") << u"(´・ω・`)"_s << u"(´・ω・`)"_s << u"(´・ω・`)"_s;
}

// Out through the clipboard, and in through the clipboard and a drop's data.
void tst_Services::lineEndsAtTheBoundary()
{
    QFETCH(QString, entry);
    QFETCH(QString, desktop);
    QFETCH(QString, back);
    auto services = makeDesktopServices();
    QVERIFY(services->clipboardSetText(entry));
    QCOMPARE(QGuiApplication::clipboard()->text(), desktop);
    QCOMPARE(services->clipboardText(), std::optional<QString>(back));
    QMimeData dragged;
    dragged.setText(desktop);
    // Dropped text must go through the same conversion as pasted text, so both are held to the
    // same `back` value.
    QCOMPARE(DataObject(&dragged).GetData(vbCFText), std::optional<QString>(back));
}

void tst_Services::desktopValues()
{
    auto desktop = makeDesktopServices();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // 15 twips to the pixel: a screen of 800 by 600 would be 12000 by 9000.
    QCOMPARE(desktop->screenTwips(), QSizeF(screen.width() * 15.0, screen.height() * 15.0));
    QTemporaryDir dir;
    // A directory does not count as a file, even though its path exists.
    QVERIFY(!desktop->fileExists(dir.path()));
    QVERIFY(!desktop->fileExists(dir.filePath(u"readme.html"_s)));
    QFile f(dir.filePath(u"readme.html"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(desktop->fileExists(dir.filePath(u"readme.html"_s)));
}

void tst_Services::desktopDoEventsRunsWaitingEvents()
{
    auto desktop = makeDesktopServices();
    int ran = 0;
    QMetaObject::invokeMethod(
            this, [&] { ++ran; }, Qt::QueuedConnection);
    // The queued call cannot run before events are processed, so the counter reaches 1 only if
    // doEvents delivers what is already waiting.
    desktop->doEvents();
    QCOMPARE(ran, 1);
}

void tst_Services::desktopSetWindowPosKeepsTheWindow()
{
    auto desktop = makeDesktopServices();
    QWidget w;
    w.setGeometry(100, 120, 200, 150);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWindow *handle = w.windowHandle();
    // Attached after the window is shown, so it counts only changes made by the calls below.
    // Changing flags with QWidget::setWindowFlags hides a window, which would show up here.
    QSignalSpy visibility(handle, &QWindow::visibleChanged);
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros passed below meaningless; without them the
    // zeros would be a position and a size.
    const unsigned keepPlace = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
    QVERIFY(desktop->setWindowPos(&w, HWND_TOPMOST, 0, 0, 0, 0, keepPlace));
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    // The widget and its native window each keep their own flags, and the two have to agree after
    // every change.
    QVERIFY(handle->flags() & Qt::WindowStaysOnTopHint);
    QVERIFY(desktop->setWindowPos(&w, HWND_NOTOPMOST, 0, 0, 0, 0, keepPlace));
    QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!(handle->flags() & Qt::WindowStaysOnTopHint));
    // The same native window, never hidden, not moved.
    QCOMPARE(w.windowHandle(), handle);
    QVERIFY(w.isVisible());
    QCOMPARE(visibility.size(), 0);
    QCOMPARE(w.geometry(), QRect(100, 120, 200, 150));
}

void tst_Services::japaneseFonts_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("fixed-width gothic") << u"ＭＳ ゴシック"_s << true;
    QTest::newRow("proportional gothic") << u"ＭＳ Ｐゴシック"_s << false;
}

void tst_Services::japaneseFonts()
{
    QFETCH(QString, family);
    QFETCH(bool, fixed);
    installJapaneseFontSubstitutes();
    // Empty when none of the candidate fonts is installed, in which case there is nothing to
    // measure.
    const QStringList substitutes = QFont::substitutes(family);
    if (substitutes.isEmpty())
        QSKIP("no Japanese font installed");
    const QFont f = formFont(family, 11.25, true);
    QCOMPARE(f.pointSizeF(), 11.25);
    QVERIFY(f.bold());
    // QFontInfo tells which font was really matched, whereas the QFont only repeats the family
    // asked for.
    const QFontInfo info(f);
    QVERIFY2(substitutes.contains(info.family(), Qt::CaseInsensitive), qPrintable(info.family()));
    // Half-width letters of one width in the fixed font (CJK fonts say "dual", not "mono").
    const QFontMetrics m(f);
    // Works in both directions: the fixed font must give "i" and "W" one width, and the
    // proportional font must not.
    QCOMPARE(m.horizontalAdvance(u'i') == m.horizontalAdvance(u'W'), fixed);
    QVERIFY(info.family() != u"DejaVu Sans");
    QCOMPARE(formFont(family, 8.25).pointSizeF(), 8.25);
    QVERIFY(!formFont(family, 8.25).bold());
}

namespace {

// The fixed gothic of the lists and text boxes, in their size, once the substitutes are in place.
QFontMetricsF fixedGothicMetrics()
{
    installJapaneseFontSubstitutes();
    return QFontMetricsF(formFont(u"ＭＳ ゴシック"_s, 11.25));
}

} // namespace

void tst_Services::fixedGothicWidths_data()
{
    QTest::addColumn<QString>("text");
    // A double-byte character counts 2 and a single-byte one 1. The face in the last row is 1 + 2
    // + 2 + 2 + 2 + 1 + 1 = 11: both brackets and the grave accent take one cell, while the acute
    // accent, the dots and the omega take two.
    QTest::addColumn<int>("halves"); // its width in half-width cells
    QTest::newRow("omega") << u"ω"_s << 2;
    QTest::newRow("de") << u"Д"_s << 2;
    QTest::newRow("acute accent") << u"´"_s << 2;
    QTest::newRow("diaeresis") << u"¨"_s << 2;
    QTest::newRow("box drawing") << u"┻━┻"_s << 6;
    QTest::newRow("middle dot") << u"・"_s << 2;
    QTest::newRow("half-width katakana") << u"ﾟｱｶﾞ"_s << 4;
    QTest::newRow("ASCII") << u"(^_^)/`"_s << 7;
    QTest::newRow("a face") << u"(´・ω・`)"_s << 11;
}

// The design's fixed gothic draws every double-byte character two cells wide and every
// single-byte one a cell wide, so that faces keep their shape.
void tst_Services::fixedGothicWidths()
{
#ifdef Q_OS_WIN
    QSKIP("on Windows the design's own font is used as it is, with no substitute to measure");
#endif
    QFETCH(QString, text);
    QFETCH(int, halves);
    const QFontMetricsF m = fixedGothicMetrics();
    const qreal full = m.horizontalAdvance(u"あ"_s);
    QVERIFY(full > 0);
    // Half of the full width is one cell. If "あ" were 16 wide, the face of 11 cells would have to
    // be 88.
    QCOMPARE(m.horizontalAdvance(text), full * halves / 2);
}

void tst_Services::fixedGothicDrawsEveryDoubleByteCharacterFullWidth()
{
#ifdef Q_OS_WIN
    QSKIP("on Windows the design's own font is used as it is, with no substitute to measure");
#endif
    // A missing font fails this test rather than skipping it, unlike japaneseFonts, which skips
    // when no substitute is found.
    QVERIFY2(QFontDatabase::hasFamily(u"IPAGothic"_s),
             "fonts-ipafont-gothic, a run dependency, is not installed");
    const QFontMetricsF m = fixedGothicMetrics();
    const qreal full = m.horizontalAdvance(u"あ"_s);
    QStringList narrow;
    int characters = 0;
    // Walks every lead and trail byte pair of the double-byte ranges and measures each character
    // that a pair decodes to.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue; // single-byte katakana
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            // Made anew for each pair, so that an error or a leftover byte from one pair cannot
            // affect the next.
            QStringDecoder cp932("CP932", QStringConverter::Flag::Stateless);
            // The casts are needed because a braced initializer does not accept a narrowing from
            // int to char.
            const char bytes[] = {char(lead), char(trail)};
            const QString c = cp932.decode(QByteArrayView(bytes, 2));
            if (cp932.hasError() || c.size() != 1 || c.at(0).category() == QChar::Other_PrivateUse)
                continue; // unassigned, or the user-defined area
            ++characters;
            if (m.horizontalAdvance(c) != full)
                narrow.append(c);
        }
    }
    // Guards against an empty pass: if the decoder rejected every pair, nothing would be measured
    // and `narrow` would be empty as well.
    QVERIFY(characters > 7000);
    // On failure the message lists the characters that were not full width.
    QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(u' ')));
}

void tst_Services::commandButton()
{
    QWidget top;
    auto *b = new CommandButton(u"cmdWindow"_s, u"W"_s, &top);
    b->setGeometry(0, 0, 25, 25);
    // Red, green and blue are equal in this grey, so the check at the end holds in whichever order
    // the colour's bytes are read.
    b->setBackColor(0xE0E0E0);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QCOMPARE(b->objectName(), u"cmdWindow"_s);
    QCOMPARE(b->text(), u"W"_s);
    QCOMPARE(b->focusPolicy(), Qt::StrongFocus);
    QVERIFY(!b->isBold());
    b->setBold(true);
    QVERIFY(b->isBold());
    QSignalSpy clicks(b, &CommandButton::Click);
    // With no position given, the click lands in the middle of the button.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
    // The face shows the back colour.
    const QImage face = b->grab().toImage();
    // Sampled near the left edge at half height, to keep clear of both the border and the centred
    // letter.
    QCOMPARE(QColor(face.pixel(3, face.height() / 2)), QColor(0xE0E0E0));
}

QTEST_MAIN(tst_Services)
#include "tst_services.moc"
