// The list box's rules: selection across inserts and removes, Click and DblClick, the mouse
// events in order, key codes, the pointer, and manual drops.

#include "platform/DataObject.h"
#include "platform/Fonts.h"
#include "platform/ListBox.h"
#include "tests/platform/ListWindow.h"
#include "platform/ListModel.h"
#include "platform/MouseEvents.h"

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QDialog>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using platform::ListBox;

namespace {

// One letter each, so that joined labels show the order at a glance, as in "ABxCDE". ListWindow
// gives them the item data 100 to 104.
const QStringList five = {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};

// Waits out the double-click interval so that the next press is a fresh click.
void pauseForSingleClick()
{
    // Two presses at one place within this interval are taken as a double-click. The 50 ms on top
    // keep the wait clear of the limit itself.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
}

// The list's own font, as the main window sets it.
void useListFont(ListBox *list)
{
    // The substitutes go in before the font is made and set, so that they are in place when the
    // list measures its rows.
    platform::installJapaneseFontSubstitutes();
    list->setFont(platform::formFont(u"ＭＳ ゴシック"_s, 11.25));
}

} // namespace

// Mouse and drag input is sent to the window, so that Qt itself chooses the receiver and maps the
// point; keys go straight to the list. Each test makes its own list or model, and spies are
// connected after the starting selection is set, since setting it raises Click too.
class tst_ListBox final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelKeepsTheItemModelRules();
    void selectionFollowsItsItem_data();
    void selectionFollowsItsItem();
    void setListIndexRaisesClickOnce_data();
    void setListIndexRaisesClickOnce();
    void addItemsAndNewIndex();
    void displayMarksLineBreaks();
    void rowsShareOneHeight_data();
    void rowsShareOneHeight();
    void rowsOfAListFirstEmptyAreMeasuredInItsFont();
    void facesAreDrawnWholeInTheirRows_data();
    void facesAreDrawnWholeInTheirRows();
    void glyphsPastTheirRowStayOverTheHighlight_data();
    void glyphsPastTheirRowStayOverTheHighlight();
    void firstRowIsNotCutAtTheTop_data();
    void firstRowIsNotCutAtTheTop();
    void leftClickSelectsThenMouseDown();
    void clickOnSelectedItemRaisesNoClick();
    void pressBelowItemsKeepsSelection();
    void otherButtonsDoNotSelect_data();
    void otherButtonsDoNotSelect();
    void dragWithLeftHeldMovesSelection();
    void dragWithRightHeldMovesNothing();
    void movesOutsideDuringPressAreReported();
    void doubleClick();
    void doubleClickOnUnselectedItemSelectsFirst();
    void twoSlowClicksAreNoDoubleClick();
    void keyDownCodes_data();
    void keyDownCodes();
    void keyDownComesBeforeTheMove();
    void firstArrowKeySelectsTheFirstItem_data();
    void firstArrowKeySelectsTheFirstItem();
    void enterTriggersNothingElse();
    void mousePointer();
    void dropsAreManual_data();
    void dropsAreManual();
};

namespace {

// Labels made when asked for: "n<i>".
class NumberedLabels final : public platform::ListLabels
{
public:
    // Holds a count and no strings, so a source of several blocks costs nothing until a row is
    // asked for.
    explicit NumberedLabels(qsizetype size) : m_size(size) { }
    qsizetype size() const override { return m_size; }
    // Numbered from 0 within this source, not within the model: after three earlier rows, model
    // row 3 shows "n0".
    QString label(qsizetype i) const override { return u"n%1"_s.arg(i); }

private:
    qsizetype m_size;
};

} // namespace

// Qt's model tester watches every change, across the rows' block boundaries too, while the
// model's own rows are checked against what was done.
void tst_ListBox::modelKeepsTheItemModelRules()
{
    platform::ListModel model;
    // Declared after the model so that it is destroyed before it. The QtTest mode turns a broken
    // model rule into a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto shown = [&model](int row) { return model.data(model.index(row), Qt::DisplayRole); };

    model.insert(0, u"a\r\nb"_s);
    model.append({u"x"_s, u"y"_s}, {7, 8});
    // More than two full blocks, so that there are block boundaries for the inserts and removes
    // below to work across.
    const qsizetype many = 2 * platform::ListRows::kBlockSize + 10;
    // The 1000 is the item data of the first label, and the others count up from it. With three
    // rows before them, row 3 + 1500 holds 1000 + 1500 = 2500.
    model.append(std::make_shared<NumberedLabels>(many), 1000);
    QCOMPARE(model.rowCount(), 3 + int(many));
    QCOMPARE(shown(0), QVariant(u"a\u21B5b"_s));
    QCOMPARE(model.itemData(2), 8);
    QCOMPARE(model.itemData(3 + 1500), 2500);

    const int middle = 3 + int(platform::ListRows::kBlockSize);
    // Each insert goes to the same row and pushes the earlier ones down, so they end up in
    // reverse: "i49" at middle, "i0" at middle + 49, and the label that was at middle 50 rows
    // further on.
    for (int i = 0; i < 50; ++i)
        model.insert(middle, u"i%1"_s.arg(i));
    QCOMPARE(shown(middle), QVariant(u"i49"_s));
    QCOMPARE(shown(middle + 50), QVariant(u"n%1"_s.arg(middle - 3)));
    model.setItemData(middle, 5);
    QCOMPARE(model.itemData(middle), 5);
    // Removing 60 times at one row takes the 5 rows before the inserted ones, the 50 inserted, and
    // 5 after them. What moves up is therefore the label 5 past the one that first stood at
    // middle.
    for (int i = 0; i < 60; ++i)
        model.remove(middle - 5);
    QCOMPARE(model.rowCount(), 3 + int(many) + 50 - 60);
    QCOMPARE(shown(middle - 5), QVariant(u"n%1"_s.arg(middle - 3 + 5)));
    model.remove(model.rowCount() - 1);
    model.remove(0);
    QCOMPARE(shown(0), QVariant(u"x"_s));
    // The row count is one past the last row, so both the index and the data for it must come back
    // invalid.
    QVERIFY(!model.index(model.rowCount()).isValid());
    QVERIFY(!shown(model.rowCount()).isValid());

    model.clear();
    QCOMPARE(model.rowCount(), 0);
    // A cleared model must still take rows: its block bookkeeping has to start again from nothing.
    model.insert(0, u"again"_s);
    QCOMPARE(shown(0), QVariant(u"again"_s));
}

// arg is the row to insert at, remove or give data to; an insert at -1 appends, and clear does not
// use it. expected is the selection afterwards, -1 for none. Inserting at the selected row pushes
// the selected item down: C at 2 moves to 3 and the labels read "ABxCDE".
void tst_ListBox::selectionFollowsItsItem_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("arg");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("labels");

    QTest::newRow("insert before the selection") << 2 << u"insert"_s << 0 << 3 << u"xABCDE"_s;
    QTest::newRow("insert at the selection") << 2 << u"insert"_s << 2 << 3 << u"ABxCDE"_s;
    QTest::newRow("insert after the selection") << 2 << u"insert"_s << 3 << 2 << u"ABCxDE"_s;
    QTest::newRow("append") << 2 << u"insert"_s << -1 << 2 << u"ABCDEx"_s;
    QTest::newRow("insert at top, first selected") << 0 << u"insert"_s << 0 << 1 << u"xABCDE"_s;
    QTest::newRow("insert without selection") << -1 << u"insert"_s << 0 << -1 << u"xABCDE"_s;
    QTest::newRow("remove before the selection") << 2 << u"remove"_s << 0 << 1 << u"BCDE"_s;
    QTest::newRow("remove the selected") << 2 << u"remove"_s << 2 << -1 << u"ABDE"_s;
    QTest::newRow("remove the selected last") << 4 << u"remove"_s << 4 << -1 << u"ABCD"_s;
    QTest::newRow("remove the selected first") << 0 << u"remove"_s << 0 << -1 << u"BCDE"_s;
    QTest::newRow("remove after the selection") << 2 << u"remove"_s << 4 << 2 << u"ABCD"_s;
    QTest::newRow("remove without selection") << -1 << u"remove"_s << 1 << -1 << u"ACDE"_s;
    QTest::newRow("clear") << 2 << u"clear"_s << 0 << -1 << u""_s;
    QTest::newRow("set item data") << 2 << u"data"_s << 2 << 2 << u"ABCDE"_s;
}

void tst_ListBox::selectionFollowsItsItem()
{
    QFETCH(int, selected);
    QFETCH(QString, op);
    QFETCH(int, arg);
    QFETCH(int, expected);
    QFETCH(QString, labels);

    ListWindow w(five);
    // Comes before the spy, as this assignment raises a Click of its own. The change below must
    // raise none, even when it removes the selected item.
    w.list->setListIndex(selected);
    QSignalSpy clicks(w.list, &ListBox::Click);
    if (op == u"insert")
        w.list->AddItem(u"x"_s, arg);
    else if (op == u"remove")
        w.list->RemoveItem(arg);
    else if (op == u"clear")
        w.list->Clear();
    else
        w.list->setItemData(arg, 7);

    QCOMPARE(w.list->ListIndex(), expected);
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(w.labels().join(QString()), labels);
    if (expected == -1) // Qt would move the current item to a neighbour: the list keeps none
        QVERIFY(!w.list->currentIndex().isValid());
    else
        QCOMPARE(w.list->currentIndex().row(), expected);
    // An append to five items lands at 5; otherwise the new item stands where it was asked for.
    if (op == u"insert")
        QCOMPARE(w.list->NewIndex(), arg == -1 ? 5 : arg);
    if (op == u"data")
        QCOMPARE(w.list->ItemData(arg), 7);
}

// Each of these assignments must raise exactly one Click, including those that change nothing (2
// to 2, none to none) and the one that clears the selection.
void tst_ListBox::setListIndexRaisesClickOnce_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("index");
    QTest::newRow("none to 2") << -1 << 2;
    QTest::newRow("2 to 2, the same") << 2 << 2;
    QTest::newRow("2 to 4") << 2 << 4;
    QTest::newRow("2 to none") << 2 << -1;
    QTest::newRow("none to none") << -1 << -1;
}

void tst_ListBox::setListIndexRaisesClickOnce()
{
    QFETCH(int, before);
    QFETCH(int, index);
    ListWindow w(five);
    w.list->setListIndex(before);
    QList<int> seenInClick;
    // Notes the selection at the time of each Click, so one list checks both the number of events
    // and what a handler would read.
    connect(w.list, &ListBox::Click, w.list, [&] { seenInClick.append(w.list->ListIndex()); });
    w.list->setListIndex(index);
    // Raised inside the assignment, with the new selection already in place.
    QCOMPARE(seenInClick, QList<int>{index});
    QCOMPARE(w.list->ListIndex(), index);
}

void tst_ListBox::addItemsAndNewIndex()
{
    ListWindow w({});
    QCOMPARE(w.list->NewIndex(), -1);
    QStringList labels;
    QVector<qint32> data;
    // A million entries, enough to show work done per item. The data is three times the index, so
    // the last is 999999 * 3 = 2999997, which fits a qint32.
    for (int i = 0; i < 1000000; ++i) {
        labels.append(QString::number(i));
        data.append(i * 3);
    }
    QSignalSpy clicks(w.list, &ListBox::Click);
    w.list->AddItems(labels, data);
    QCOMPARE(w.list->ListCount(), 1000000);
    QCOMPARE(w.list->NewIndex(), 999999);
    QCOMPARE(w.list->List(999999), u"999999"_s);
    QCOMPARE(w.list->ItemData(999999), 2999997);
    w.list->setListIndex(999999);
    // This one Click belongs to setListIndex; the spy was there before AddItems, so adding a
    // million items raised none.
    QCOMPARE(clicks.size(), 1);
    QVERIFY(w.list->visualRect(w.list->model()->index(999999, 0))
                    .intersects(w.list->viewport()->rect())); // scrolled into view
    // Takes an item from above the selection, so the selected item moves from 999999 to 999998.
    w.list->RemoveItem(0);
    QCOMPARE(w.list->NewIndex(), -1); // no item added since the last removal
    QCOMPARE(w.list->ListIndex(), 999998);
    // Out of range reads give nothing rather than crash.
    QCOMPARE(w.list->List(1000000), QString());
    QCOMPARE(w.list->List(-1), QString());
}

void tst_ListBox::displayMarksLineBreaks()
{
    // A low surrogate alone, a proper pair, then a high surrogate alone. The lone halves are added
    // as QChar values because a string literal cannot name them.
    const QString kept = u"x"_s + QChar(0xDC85) + u"😀"_s + QChar(0xD800);
    ListWindow w({u"a\r\nb\rc\nd"_s, u"plain"_s, u"\r\n\r\n"_s, kept});
    const auto shown = [&](int row) {
        return w.list->model()->index(row, 0).data(Qt::DisplayRole).toString();
    };
    // "\r\n" counts as one break and gets one mark, while a lone "\r" or "\n" gets one each, so
    // three breaks give three marks.
    QCOMPARE(shown(0), u"a↵b↵c↵d"_s);
    QCOMPARE(shown(1), u"plain"_s);
    QCOMPARE(shown(2), u"↵↵"_s);
    // A surrogate without its partner has no glyph; a pair is a character.
    QCOMPARE(shown(3), u"x\uFFFD😀\uFFFD"_s);
    QCOMPARE(w.list->List(0), u"a\r\nb\rc\nd"_s); // the label itself stays raw
    QCOMPARE(w.list->List(3), kept);
    // One row per item, whatever the label holds.
    QCOMPARE(w.list->visualRect(w.list->model()->index(0, 0)).height(),
             w.list->visualRect(w.list->model()->index(1, 0)).height());
}

// The same few glyphs are placed first, last and in every entry, so that a height taken from one
// particular entry would show up as a difference.
void tst_ListBox::rowsShareOneHeight_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("plain") << QStringList{u"A"_s, u"B"_s, u"C"_s};
    QTest::newRow("omega in the last entry") << QStringList{u"A"_s, u"B"_s, u"(´・ω・`)"_s};
    QTest::newRow("omega in the first entry") << QStringList{u"(´・ω・`)"_s, u"A"_s, u"B"_s};
    QTest::newRow("bear in the last entry") << QStringList{u"A"_s, u"B"_s, u"ʕ•ᴥ•ʔ"_s};
    QTest::newRow("fallback glyphs everywhere")
            << QStringList{u"ʕ•ᴥ•ʔ"_s, u"(ﾟДﾟ)"_s, u"┻━┻ ︵ヽ(`Д´)ﾉ︵ ┻━┻"_s};
    QTest::newRow("combining marks") << QStringList{u"( ͡° ͜ʖ ͡°)"_s, u"A"_s, u"e̖̗̘̙̜̝̞̟"_s};
}

void tst_ListBox::rowsShareOneHeight()
{
    QFETCH(QStringList, labels);
    // A list with nothing but "A" gives the height that every other set of labels must match.
    ListWindow plain({u"A"_s});
    useListFont(plain.list);
    const int height = plain.list->rowHeight();
    QVERIFY(height >= QFontMetrics(plain.list->font()).lineSpacing());

    // The entries never change it: one height for every row, whatever the labels hold.
    ListWindow w(labels);
    useListFont(w.list);
    // Lets the layout that follows the change of font finish before any rectangle is read.
    QCoreApplication::processEvents();
    QCOMPARE(w.list->rowHeight(), height);
    for (int i = 0; i < labels.size(); ++i) {
        const QRect r = w.list->visualRect(w.list->model()->index(i, 0));
        QCOMPARE(r.height(), height);
        // Rows lie edge to edge from the top of the unscrolled viewport: row 2 starts at twice the
        // height, with no gap between.
        QCOMPARE(r.top(), i * height);
        // The pointer finds the row where it is drawn, at its top and bottom line too.
        QCOMPARE(w.list->indexAt(r.center()).row(), i);
        QCOMPARE(w.list->indexAt(QPoint(r.left() + 5, r.top())).row(), i);
        QCOMPARE(w.list->indexAt(QPoint(r.left() + 5, r.bottom())).row(), i);
    }
    // A larger font, larger rows.
    QFont big = w.list->font();
    // Doubles the size of a font already in use, so the row height has to be measured again and
    // row 1 has to move with it.
    big.setPointSizeF(big.pointSizeF() * 2);
    w.list->setFont(big);
    QVERIFY(w.list->rowHeight() > height);
    QCOMPARE(w.list->visualRect(w.list->model()->index(1, 0)).top(), w.list->rowHeight());
}

void tst_ListBox::rowsOfAListFirstEmptyAreMeasuredInItsFont()
{
    // Built and given its font while empty, as the main window's list is: the rows that come
    // later have the height of that font, and the scroll bar pages by whole rows of it.
    ListWindow w({});
    useListFont(w.list);
    QCoreApplication::processEvents();
    // Checks the geometry after each filling. The height is taken from the list's font of that
    // moment, so the same lambda serves both sizes. The list must still be at the top, as row 1 is
    // expected one height down.
    const auto check = [&](int count) {
        const int height = platform::rowMetricsFor(w.list->font()).height;
        QCOMPARE(w.list->rowHeight(), height);
        // Counts whole rows, and at least one so that a very tall row still gives a usable page.
        const int page = std::max(1, w.list->viewport()->height() / height);
        QCOMPARE(w.list->verticalScrollBar()->pageStep(), page);
        // The scroll bar counts in rows: if 15 fit in the viewport, 60 entries give a maximum of
        // 45. With fewer entries than a page there is nothing to scroll and the maximum is 0.
        QCOMPARE(w.list->verticalScrollBar()->maximum(), std::max(0, count - page));
        QCOMPARE(w.list->visualRect(w.list->model()->index(1, 0)).top(), height);
    };
    QStringList labels;
    QVector<qint32> data;
    for (int i = 0; i < 60; ++i) {
        labels.append(u"(´・ω・`) %1"_s.arg(i));
        data.append(i);
    }
    w.list->AddItems(labels, data);
    check(60);

    // Emptied, given a larger font, filled again.
    w.list->Clear();
    QFont big = w.list->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    w.list->setFont(big);
    // An empty list must not keep the range left from the 60 entries it held before.
    QCOMPARE(w.list->verticalScrollBar()->maximum(), 0);
    w.list->AddItems(labels, data);
    check(60);
}

namespace {

// The pixels of a text: those nearer the text's colour than the ground's, as points.
QList<QPoint> inkOf(const QImage &image, const QRect &box, QColor text, QColor ground)
{
    // Points are given relative to the box, so rows from different places can be compared. The box
    // has to lie inside the image.
    QList<QPoint> ink;
    const int t = qGray(text.rgb());
    const int g = qGray(ground.rgb());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const int v = qGray(image.pixel(x, y));
            // Compares grey distances, and a tie counts as ground. For black on white, grey 127 is
            // ink (127 against 128) and grey 128 is not.
            if (std::abs(v - t) < std::abs(v - g))
                ink.append(QPoint(x - box.left(), y - box.top()));
        }
    return ink;
}

// The text drawn alone, black on white, with room all round.
QList<QPoint> inkAlone(const QString &text, const QFont &font)
{
    const QFontMetrics fm(font);
    // Leaves 20 pixels on either side and three line heights in all, so that marks reaching far
    // above or below the line are not cut off in the reference.
    QImage image(fm.horizontalAdvance(text) + 40, fm.height() * 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // Lives in its own block so that painting has ended before the image is read.
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        // The y given to drawText is the baseline. One line height plus the ascent leaves a full
        // line free above the text.
        p.drawText(QPoint(20, fm.height() + fm.ascent()), text);
    }
    return inkOf(image, image.rect(), Qt::black, Qt::white);
}

// How many pixels of `alone` the row misses or has beside it, at the best vertical placement
// (the left edges of the ink put side by side).
qsizetype inkDifference(const QList<QPoint> &row, const QList<QPoint> &alone)
{
    // Without ink there is no leftmost or topmost point to take. The result is then the size of
    // the other set, so a blank row counts as wholly wrong.
    if (row.isEmpty() || alone.isEmpty())
        return std::max(row.size(), alone.size());
    const auto left = [](const QList<QPoint> &ink) {
        return std::min_element(ink.begin(), ink.end(),
                                [](QPoint a, QPoint b) { return a.x() < b.x(); })
                ->x();
    };
    const auto top = [](const QList<QPoint> &ink) {
        return std::min_element(ink.begin(), ink.end(),
                                [](QPoint a, QPoint b) { return a.y() < b.y(); })
                ->y();
    };
    const QSet<QPoint> shown(row.begin(), row.end());
    // The horizontal shift is fixed by the left edges; only the vertical one is searched for
    // below.
    const int dx = left(row) - left(alone);
    // The worst case, in which no pixel matches at all; any match at some placement lowers it.
    qsizetype best = row.size() + alone.size();
    // The rows' ink can be cut at the top: every placement that keeps some of it.
    for (int dy = top(row) - top(alone) - 40; dy <= top(row) - top(alone) + 40; ++dy) {
        qsizetype matched = 0;
        for (const QPoint &p : alone)
            matched += shown.contains(p + QPoint(dx, dy));
        // Missing pixels plus extra ones. With 100 alone, 98 in the row and 97 matched, that is 3
        // + 1 = 4.
        best = std::min(best, (alone.size() - matched) + (row.size() - matched));
    }
    return best;
}

} // namespace

void tst_ListBox::facesAreDrawnWholeInTheirRows_data()
{
    QTest::addColumn<int>("selected");
    // One case for each entry of faces in the test below. The two counts belong together: a face
    // added there needs a further case here to be tried as the selected one.
    for (int i = 0; i < 5; ++i)
        QTest::addRow("face %d selected", i) << i;
}

// Every row holds its whole text and nothing of its neighbours', selected or not: its pixels
// are those of the same text drawn alone. The combining marks of the first face come from a
// fallback font, whichever Japanese font the list font is.
void tst_ListBox::facesAreDrawnWholeInTheirRows()
{
    QFETCH(int, selected);
    const QStringList faces = {u"( ͡° ͜ʖ ͡°)"_s, u"(◕‿◕)"_s, u"( ﾟДﾟ)"_s, u"ʕ•ᴥ•ʔ"_s, u"＼(^o^)／"_s};
    ListWindow w(faces);
    useListFont(w.list);
    w.list->setListIndex(selected);
    QCoreApplication::processEvents();
    const QImage image = w.list->viewport()->grab().toImage();
    const QPalette pal = w.list->palette();
    const int h = w.list->rowHeight();
    for (int i = 0; i < faces.size(); ++i) {
        // The selected row is painted in other colours, so its ink has to be told apart by the
        // highlight pair instead of the plain one.
        const bool on = i == selected;
        const QRect row(0, i * h, image.width(), h);
        const QList<QPoint> ink =
                inkOf(image, row, pal.color(on ? QPalette::HighlightedText : QPalette::Text),
                      pal.color(on ? QPalette::Highlight : QPalette::Base));
        // Ink that strayed in from a neighbour counts as extra and ink cut off at the row's edge
        // counts as missing, so both faults raise this number.
        const qsizetype difference = inkDifference(ink, inkAlone(faces[i], w.list->font()));
        // A pixel or two of antialiasing may fall otherwise on the highlight.
        QVERIFY2(difference <= 3,
                 qPrintable(
                         u"row %1 (%2): %3 pixels differ"_s.arg(i).arg(faces[i]).arg(difference)));
    }
}

// In both cases the selected label is a single space, so ink found in its row must come from the
// other label.
void tst_ListBox::glyphsPastTheirRowStayOverTheHighlight_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("selected");
    QTest::newRow("marks below, the next row selected") << QStringList{u"e̩̩̩̩̩̩̩"_s, u" "_s} << 1;
    QTest::newRow("marks above, the row before selected") << QStringList{u" "_s, u"è̀̀̀̀̀̀̀̀"_s} << 0;
}

// A label stacking more marks than any face the rows are measured for reaches past its row.
// The highlight of its neighbour, painted alone as a selection change repaints it, leaves the
// marks there visible.
void tst_ListBox::glyphsPastTheirRowStayOverTheHighlight()
{
    QFETCH(QStringList, labels);
    QFETCH(int, selected);
    ListWindow w(labels);
    useListFont(w.list);
    QCoreApplication::processEvents();
    QWidget *viewport = w.list->viewport();
    QImage image(viewport->size(), QImage::Format_RGB32);
    // Paints the whole list with nothing selected. This shows whether the marks reach the
    // neighbouring row at all, and it is the picture that the partial repaint goes over.
    viewport->render(&image);
    const QRect row = w.list->visualRect(w.list->model()->index(selected, 0));
    const QPalette pal = w.list->palette();
    // Only where the fonts stack the marks (Wine's offscreen fonts draw them side by side).
    if (inkOf(image, row, pal.color(QPalette::Text), pal.color(QPalette::Base)).size() <= 5)
        QSKIP("the fonts here do not stack the marks past their row");
    w.list->setListIndex(selected);
    // Repaints just the selected row, at its own place in the same image. The source region is
    // drawn with its top left corner at the given offset, hence row.topLeft().
    viewport->render(&image, row.topLeft(), QRegion(row));
    // The marks belong to the unselected label, so they are looked for in the plain text colour,
    // though the ground is now the highlight.
    const QList<QPoint> marks =
            inkOf(image, row, pal.color(QPalette::Text), pal.color(QPalette::Highlight));
    QVERIFY2(marks.size() > 5, qPrintable(u"%1 pixels of the marks"_s.arg(marks.size())));
}

void tst_ListBox::firstRowIsNotCutAtTheTop_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("bear") << u"ʕ•ᴥ•ʔ"_s;
    QTest::newRow("omega") << u"(´・ω・`)"_s;
    QTest::newRow("kana") << u"あいう"_s;
}

void tst_ListBox::firstRowIsNotCutAtTheTop()
{
    QFETCH(QString, label);
    // A plain last entry: nothing else makes the rows taller.
    ListWindow w({label, u"A"_s});
    useListFont(w.list);
    QCoreApplication::processEvents();
    const QImage image = w.list->viewport()->grab().toImage();
    // The line spacing of the font, not the list's own row height, bounds the search, so the ink
    // has to appear within the first ordinary line.
    const int rowHeight = QFontMetrics(w.list->font()).lineSpacing();
    const auto inkIn = [&](int y) {
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                return true;
        return false;
    };
    // The glyphs are drawn in the row, and the viewport's top line stays blank above them.
    bool ink = false;
    // Starts below the top line, which is checked by itself at the end, and stops at the first
    // line with ink.
    for (int y = 1; y < rowHeight && !ink; ++y)
        ink = inkIn(y);
    QVERIFY(ink);
    QVERIFY(!inkIn(0));
}

void tst_ListBox::leftClickSelectsThenMouseDown()
{
    ListWindow w(five);
    w.list->setListIndex(0);
    QSignalSpy clicks(w.list, &ListBox::Click);
    QList<QList<float>> downs;
    QList<int> selectionAtDown;
    // The selection is read inside the handler. Read after the click, it would say nothing about
    // which came first.
    connect(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseDown, w.list,
            [&](int button, int shift, float x, float y) {
                downs.append({float(button), float(shift), x, y});
                selectionAtDown.append(w.list->ListIndex());
            });
    QSignalSpy ups(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseUp);

    const QPoint at = w.itemPos(3);
    QTest::mouseClick(w.window(), Qt::LeftButton, Qt::ShiftModifier, at);

    QCOMPARE(w.list->ListIndex(), 3);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(selectionAtDown, QList<int>{3}); // the press selected before it was reported
    QCOMPARE(ups.size(), 1);
    // Twips in the list's own coordinates, shift state 1.
    const QPoint inList = w.list->mapFrom(&w.top, at);
    // Left button 1 and Shift 1, then the place. The list sits at (10, 10) in the window, so
    // mapFrom takes 10 off each coordinate before the 15 twips per pixel are applied.
    QCOMPARE(downs.first(), (QList<float>{1, 1, float(inList.x() * 15), float(inList.y() * 15)}));
    QCOMPARE(ups.first().at(0).toInt(), 1);
}

void tst_ListBox::clickOnSelectedItemRaisesNoClick()
{
    ListWindow w(five);
    w.list->setListIndex(2);
    QSignalSpy clicks(w.list, &ListBox::Click);
    QTest::mouseClick(w.window(), Qt::LeftButton, {}, w.itemPos(2));
    // Without the wait the second press at the same place would arrive as a double-click and not
    // test a Ctrl press.
    pauseForSingleClick();
    // Ctrl does not deselect in a single-selection list box.
    QTest::mouseClick(w.window(), Qt::LeftButton, Qt::ControlModifier, w.itemPos(2));
    QCOMPARE(w.list->ListIndex(), 2);
    QCOMPARE(clicks.size(), 0);
}

void tst_ListBox::pressBelowItemsKeepsSelection()
{
    ListWindow w(five);
    w.list->setListIndex(1);
    QSignalSpy clicks(w.list, &ListBox::Click);
    QSignalSpy downs(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseDown);
    QTest::mouseClick(w.window(), Qt::LeftButton, {}, w.emptyPos());
    QCOMPARE(w.list->ListIndex(), 1);
    QCOMPARE(clicks.size(), 0);
    // The press is still reported as a mouse event, although it falls on no item and changes
    // nothing.
    QCOMPARE(downs.size(), 1);
}

// code is the button number a handler receives: 2 for right and 4 for middle, beside 1 for left.
void tst_ListBox::otherButtonsDoNotSelect_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("selected");
    QTest::newRow("right, with a selection") << Qt::RightButton << 2 << 1;
    QTest::newRow("right, without a selection") << Qt::RightButton << 2 << -1;
    QTest::newRow("middle") << Qt::MiddleButton << 4 << 1;
}

void tst_ListBox::otherButtonsDoNotSelect()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, code);
    QFETCH(int, selected);
    ListWindow w(five);
    w.list->setListIndex(selected);
    QSignalSpy clicks(w.list, &ListBox::Click);
    QSignalSpy downs(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseDown);
    QSignalSpy ups(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseUp);
    QSignalSpy dbl(w.list, &ListBox::DblClick);
    QTest::mouseClick(w.window(), button, {}, w.itemPos(3));
    // The double-click goes to another item than the click, so a selection made by either would
    // show.
    QTest::mouseDClick(w.window(), button, {}, w.itemPos(4));
    QCOMPARE(w.list->ListIndex(), selected);
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(dbl.size(), 0);
    QCOMPARE(downs.size(), 2); // the click and the first press of the double-click
    QCOMPARE(downs.first().at(0).toInt(), code);
    // One release from the click and two from the double-click. Releases are all reported, while
    // the second press of a double-click is not, hence 3 against 2.
    QCOMPARE(ups.size(), 3);
}

void tst_ListBox::dragWithLeftHeldMovesSelection()
{
    ListWindow w(five);
    QList<int> clicksAt;
    // Collects the selection at each Click, the one from the press included, so the drag can be
    // followed item by item.
    connect(w.list, &ListBox::Click, w.list, [&] { clicksAt.append(w.list->ListIndex()); });
    QList<QPair<int, int>> moves; // (buttons, selection when reported)
    connect(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseMove, w.list,
            [&](int buttons, int, float, float) {
                moves.append({buttons, w.list->ListIndex()});
            });

    QTest::mousePress(w.window(), Qt::LeftButton, {}, w.itemPos(0));
    // Goes down to item 3 and back to 2, so the selection has to follow in both directions.
    for (int i : {1, 2, 3, 2})
        QTest::mouseMove(w.window(), w.itemPos(i));
    QTest::mouseMove(w.window(), w.emptyPos()); // below the items: the selection stays
    QTest::mouseRelease(w.window(), Qt::LeftButton, {}, w.emptyPos());

    // One Click for the press and one for each item entered. The move and release below the items
    // add none.
    QCOMPARE(clicksAt, (QList<int>{0, 1, 2, 3, 2}));
    QCOMPARE(w.list->ListIndex(), 2);
    // Each move is reported once, after the selection followed it (the first one brings the
    // pointer to the item before the press).
    QCOMPARE(moves, (QList<QPair<int, int>>{{0, -1}, {1, 1}, {1, 2}, {1, 3}, {1, 2}, {1, 2}}));
}

void tst_ListBox::dragWithRightHeldMovesNothing()
{
    ListWindow w(five);
    w.list->setListIndex(0);
    QSignalSpy clicks(w.list, &ListBox::Click);
    QSignalSpy moves(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseMove);
    QTest::mousePress(w.window(), Qt::RightButton, {}, w.itemPos(1));
    QTest::mouseMove(w.window(), w.itemPos(3));
    QTest::mouseRelease(w.window(), Qt::RightButton, {}, w.itemPos(3));
    QCOMPARE(w.list->ListIndex(), 0);
    QCOMPARE(clicks.size(), 0);
    // Guards the call to last() on the next line, which needs at least one entry.
    QVERIFY(!moves.isEmpty());
    // For a move, the first argument is the state of the held buttons, and 2 is the right one.
    QCOMPARE(moves.last().at(0).toInt(), 2);
}

void tst_ListBox::movesOutsideDuringPressAreReported()
{
    ListWindow w(five);
    QSignalSpy moves(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseMove);
    QSignalSpy ups(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseUp);
    QTest::mousePress(w.window(), Qt::LeftButton, {}, w.itemPos(1));
    moves.clear(); // the move that brought the pointer to the item
    // In the list's coordinates this is (290, 370), which becomes 4350 and 5550 twips. The list is
    // 300 pixels or 4500 twips high, so the y reported lies past its edge and is not clipped to
    // it.
    const QPoint outside(300, 380); // right of and below the list, inside the window
    QTest::mouseMove(w.window(), outside);
    QTest::mouseRelease(w.window(), Qt::LeftButton, {}, outside);
    QCOMPARE(moves.size(), 1);
    const QPoint inList = w.list->mapFrom(&w.top, outside);
    QCOMPARE(moves.first().at(2).toFloat(), float(inList.x() * 15));
    QCOMPARE(moves.first().at(3).toFloat(), float(inList.y() * 15));
    QVERIFY(moves.first().at(3).toFloat() > w.list->height() * 15);
    QCOMPARE(ups.size(), 1);
}

void tst_ListBox::doubleClick()
{
    ListWindow w(five);
    w.list->setListIndex(1);
    QSignalSpy dbl(w.list, &ListBox::DblClick);
    QSignalSpy clicks(w.list, &ListBox::Click);
    QSignalSpy activated(w.list, &QAbstractItemView::activated);
    QSignalSpy downs(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseDown);
    QSignalSpy ups(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseUp);

    // Item 1 is selected already, so the first press raises no Click, and the DblClick stands
    // alone.
    QTest::mouseDClick(w.window(), Qt::LeftButton, {}, w.itemPos(1));
    QCOMPARE(dbl.size(), 1);
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(downs.size(), 1); // the second press of a double-click reports no MouseDown
    // Both releases are reported, though just one of the two presses is.
    QCOMPARE(ups.size(), 2);
    QCOMPARE(activated.size(), 0);

    // Keeps the next double-click from running into this one.
    pauseForSingleClick();
    QTest::mouseDClick(w.window(), Qt::LeftButton, {}, w.emptyPos());
    QCOMPARE(dbl.size(), 1); // not over an item
    QCOMPARE(w.list->ListIndex(), 1);
}

void tst_ListBox::doubleClickOnUnselectedItemSelectsFirst()
{
    ListWindow w(five);
    w.list->setListIndex(0);
    QList<QString> events;
    connect(w.list, &ListBox::Click, w.list,
            [&] { events.append(u"Click %1"_s.arg(w.list->ListIndex())); });
    connect(w.list, &ListBox::DblClick, w.list,
            [&] { events.append(u"DblClick %1"_s.arg(w.list->ListIndex())); });
    QTest::mouseDClick(w.window(), Qt::LeftButton, {}, w.itemPos(3));
    // The first press selects and raises Click, so by the time of DblClick the selection is
    // already the item under the pointer.
    QCOMPARE(events, (QList<QString>{u"Click 3"_s, u"DblClick 3"_s}));
}

void tst_ListBox::twoSlowClicksAreNoDoubleClick()
{
    ListWindow w(five);
    QSignalSpy dbl(w.list, &ListBox::DblClick);
    QSignalSpy downs(platform::MouseEvents::of(w.list), &platform::MouseEvents::MouseDown);
    QTest::mouseClick(w.window(), Qt::LeftButton, {}, w.itemPos(2));
    pauseForSingleClick();
    QTest::mouseClick(w.window(), Qt::LeftButton, {}, w.itemPos(2));
    QCOMPARE(dbl.size(), 0);
    // After the wait the second press is an ordinary one, so unlike in a double-click both presses
    // are reported.
    QCOMPARE(downs.size(), 2);
}

// code is the key number passed to KeyDown, the same 13 for Return and keypad Enter. shift adds up
// 1 for Shift, 2 for Ctrl and 4 for Alt, so Shift+Alt gives 5, and the keypad modifier adds
// nothing.
void tst_ListBox::keyDownCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shift");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false << 13 << 0;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << false << 13 << 0;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return)
                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 13 << 2;
    QTest::newRow("Shift+Alt+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier)
            << false << 13 << 5;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << false << 46 << 0;
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << false << 46 << 1;
    // A held key must go on reporting: repeated presses are not filtered out.
    QTest::newRow("Delete auto-repeat")
            << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << true << 46 << 0;
    QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << false << 40 << 0;
    QTest::newRow("Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << false << 38 << 0;
    QTest::newRow("letter A") << int(Qt::Key_A) << Qt::KeyboardModifiers() << false << 65 << 0;
    QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers() << false << 112 << 0;
}

void tst_ListBox::keyDownCodes()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(int, code);
    QFETCH(int, shift);
    ListWindow w(five);
    QSignalSpy keys(w.list, &ListBox::KeyDown);
    // Built by hand because QTest::keyClick cannot mark a press as auto-repeat. It is sent
    // directly to the list, so this test needs no keyboard focus.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(w.list, &press);
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys.first().at(0).toInt(), code);
    QCOMPARE(keys.first().at(1).toInt(), shift);
}

void tst_ListBox::keyDownComesBeforeTheMove()
{
    ListWindow w(five);
    w.list->setFocus();
    w.list->setListIndex(1);
    QList<QString> events;
    // Notes the selection as it stands when the key is reported. "KeyDown 40 at 1" followed by
    // "Click 2" shows that the handler ran before the list moved.
    connect(w.list, &ListBox::KeyDown, w.list, [&](int code, int) {
        events.append(u"KeyDown %1 at %2"_s.arg(code).arg(w.list->ListIndex()));
    });
    connect(w.list, &ListBox::Click, w.list,
            [&] { events.append(u"Click %1"_s.arg(w.list->ListIndex())); });
    QTest::keyClick(w.list, Qt::Key_Down);
    QTest::keyClick(w.list, Qt::Key_Up);
    QTest::keyClick(w.list, Qt::Key_Up);
    QTest::keyClick(w.list, Qt::Key_Up); // at the top: no change, no Click
    QCOMPARE(events,
             (QList<QString>{u"KeyDown 40 at 1"_s, u"Click 2"_s, u"KeyDown 38 at 2"_s, u"Click 1"_s,
                             u"KeyDown 38 at 1"_s, u"Click 0"_s, u"KeyDown 38 at 0"_s}));
}

// Three ways to reach a list without a selection. Removing or clearing must leave no hidden
// current row behind from which the arrow key would go on.
void tst_ListBox::firstArrowKeySelectsTheFirstItem_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("never selected") << u"none"_s;
    QTest::newRow("selected item removed") << u"removed"_s;
    QTest::newRow("selection cleared") << u"cleared"_s;
}

void tst_ListBox::firstArrowKeySelectsTheFirstItem()
{
    QFETCH(QString, before);
    ListWindow w(five);
    // For "none" neither branch runs and the list stays as it was built.
    if (before == u"removed") {
        w.list->setListIndex(2);
        w.list->RemoveItem(2);
    } else if (before == u"cleared") {
        w.list->setListIndex(3);
        w.list->setListIndex(-1);
    }
    w.list->setFocus();
    // Focus takes effect only in an active window, so activation is waited for before the focus is
    // checked and the key sent.
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    QTRY_VERIFY(w.list->hasFocus());
    QSignalSpy clicks(w.list, &ListBox::Click);
    QTest::keyClick(w.list, Qt::Key_Down);
    // Down goes to item 0, not to item 1, which it would reach if the list counted from the first
    // item as current.
    QCOMPARE(w.list->ListIndex(), 0);
    QCOMPARE(clicks.size(), 1);
}

void tst_ListBox::enterTriggersNothingElse()
{
    // On the stack and declared first; the list, the button and the layout are its children and
    // are deleted with it.
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new ListBox(u"lstmain"_s, &dialog);
    auto *button = new QPushButton(u"OK"_s, &dialog);
    // A dialog presses its default button on a Return key that the focused child leaves unhandled.
    // This gives such a key something to trigger, so that the zero counts below mean something.
    button->setDefault(true);
    layout->addWidget(list);
    layout->addWidget(button);
    list->AddItems(five, {1, 2, 3, 4, 5});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    list->setFocus();
    list->setListIndex(2);
    QSignalSpy pressed(button, &QPushButton::clicked);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy activated(list, &QAbstractItemView::activated);
    QSignalSpy keys(list, &ListBox::KeyDown);
    QSignalSpy clicks(list, &ListBox::Click);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    // Both keys were reported as KeyDown, so the zeros that follow do not come from keys that
    // failed to arrive.
    QCOMPARE(keys.size(), 2);
    QCOMPARE(pressed.size(), 0);
    QCOMPARE(accepted.size(), 0);
    QCOMPARE(activated.size(), 0);
    QCOMPARE(clicks.size(), 0);
    QVERIFY(dialog.isVisible());
}

void tst_ListBox::mousePointer()
{
    ListWindow w(five);
    QPixmap icon(32, 32);
    icon.fill(Qt::white);
    // The icon is stored ahead of its use: it shows only when the pointer is set to 99, and 7 must
    // not be affected by it.
    w.list->setMouseIcon(QCursor(icon, 1, 1));
    w.list->setMousePointer(7);
    QCOMPARE(w.list->MousePointer(), 7);
    QCOMPARE(w.list->viewport()->cursor().shape(), Qt::SizeVerCursor);
    w.list->setMousePointer(99);
    QCOMPARE(w.list->viewport()->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(w.list->viewport()->cursor().hotSpot(), QPoint(1, 1));
    w.list->setMousePointer(0);
    // Pointer 0 takes the viewport's own cursor away instead of setting an arrow, so the viewport
    // shows what its parent has.
    QVERIFY(!w.list->viewport()->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(w.list->MousePointer(), 0);
}

// effect is what the OLEDragOver handler writes through its pointer. 1 offers a copy and 0 refuses
// the drag.
void tst_ListBox::dropsAreManual_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("handler offers copy") << 1 << true;
    QTest::newRow("handler offers none") << 0 << false;
}

void tst_ListBox::dropsAreManual()
{
    QFETCH(int, effect);
    QFETCH(bool, accepted);
    ListWindow w(five);
    w.list->setListIndex(0);
    QVERIFY(w.list->viewport()->acceptDrops());
    QStringList overTexts, dropTexts;
    connect(w.list, &ListBox::OLEDragOver, w.list, [&](const platform::DataObject &data, int *e) {
        // "?" stands in when the data holds no text, so a lost text shows up in the comparison
        // instead of ending the handler.
        overTexts.append(data.GetData(platform::vbCFText).value_or(u"?"_s));
        *e = effect;
    });
    connect(w.list, &ListBox::OLEDragDrop, w.list, [&](const platform::DataObject &data) {
        dropTexts.append(data.GetData(platform::vbCFText).value_or(u"?"_s));
    });
    QSignalSpy clicks(w.list, &ListBox::Click);

    // Through the window, as the window system delivers them, released over the last item.
    QMimeData mime;
    mime.setText(u"(^_^)\r\nline"_s);
    const QPoint at = w.itemPos(4);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w.window(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    QDragMoveEvent move(at + QPoint(0, 1), actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w.window(), &move);
    QCOMPARE(move.isAccepted(), accepted);
    if (accepted) {
        // The source allows both copy and move, and the handler's choice of copy must be the
        // action reported back.
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QCOMPARE(move.dropAction(), Qt::CopyAction);
    }
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w.window(), &drop);

    const QString text = u"(^_^)\r\nline"_s;
    if (accepted) {
        // Entering and moving raise OLEDragOver once each, and the drop raises OLEDragDrop without
        // a further OLEDragOver.
        QCOMPARE(overTexts, (QStringList{text, text}));
        QCOMPARE(dropTexts, QStringList{text});
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
    } else {
        // A refused enter gets no move events (Qt's rule), and the drop does not come.
        QCOMPARE(overTexts, QStringList{text});
        QCOMPARE(dropTexts, QStringList());
    }
    // Nothing happened by itself: no item, no selection change.
    QCOMPARE(w.labels(), five);
    QCOMPARE(w.list->ListIndex(), 0);
    QCOMPARE(clicks.size(), 0);
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_ListBox)
#include "tst_listbox.moc"
