// The main window: its layout, its life from start-up to close, and the error box.
#include "adoconnection.h"
#include "adoquery.h"
#include "datasource.h"
#include "messagebox.h"
#include "startup.h"
#include "stylemanager.h"
#include "support/lookguard.h"
#include "support/messageboxcloser.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "support/windowdriver.h"
#include "tform1.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>

namespace {

// Title expected on the program's own message boxes.
const QString kTitle = QStringLiteral("蘅芜方匣查询");
// The one text expected in a box when start-up cannot make its working copy.
const QString kStartUpFailed = QStringLiteral("程序发生未知错误,请联系客服！");

// Recursive lookup by object name that returns null when nothing matches; the type defaults to
// QWidget, so callers name a type only when they need its members.
template<typename T = QWidget>
T *child(QWidget &window, const QString &name)
{
    return window.findChild<T *>(name);
}

// Text the user sees in the four control kinds that the layout table checks; any other kind, and a
// picture label such as Image1, gives an empty string, which matches rows whose text is empty.
QString shownText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<QPushButton *>(widget))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
        return memo->toPlainText();
    return {};
}

// Panels are QLabels named StatusPanel0, StatusPanel1 and so on.
QString statusPanel(QWidget &window, int panel)
{
    return child<QLabel>(window, QStringLiteral("StatusPanel%1").arg(panel))->text();
}

// The grid's model row count, which is 955 after a normal start-up and 0 when it fails.
int listedRows(QWidget &window)
{
    return child<QTableView>(window, QStringLiteral("DBGrid1"))->model()->rowCount();
}

} // namespace

// A plain QObject, unlike the WindowTest suites: each slot builds its own TForm1, mostly inside a
// ScopedTempDir, so the working copy lands in a scratch directory that the slot can then inspect.
class TestWindow final : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void tabOrder();
    void everyControlHasAnAccessibleName();
    void textIsInASongFace();
    void markedRowIsLitUnderSky();
    void windowFrame();
    void picturesForThePixelRatio();
    void shortcutLabelsAreGreenLinks();
    void startUp();
    void unusableTempDir_data();
    void unusableTempDir();
    void closingDeletesTheCopy_data();
    void closingDeletesTheCopy();
    void twoInstancesSideBySide();
    void styleNotFound();
    void qtsOwnTextsInChinese();
    void boxesKeepTheirLanguage_data();
    void boxesKeepTheirLanguage();
    void errorBoxText_data();
    void errorBoxText();
};

// One row per control: object name, its parent widget's object name, the designed geometry and the
// shown text.
void TestWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // Joined at compile time, so FANGXIA_SITE_HOST has to expand to a string literal.
    const QString site = QStringLiteral("官方网站：檀溪书屋 " FANGXIA_SITE_HOST);
    const struct
    {
        const char *name, *parent;
        QRect geometry;
        QString text;
    } rows[] = {
        {"Image1", "Form1", {0, 0, 665, 130}, {}},
        {"PageControl1", "Form1", {0, 130, 665, 424}, {}},
        {"StatusBar1", "Form1", {0, 589, 665, 23}, {}},
        {"Button_Close", "Form1", {577, 558, 75, 25}, QStringLiteral("退出")},
        {"Button_Updata", "Form1", {481, 558, 75, 25}, QStringLiteral("软件升级")},
        {"Button_Web", "Form1", {385, 558, 75, 25}, QStringLiteral("在线版本")},
        {"GroupBox1", "TabSheet1", {0, 0, 657, 395}, {}},
        {"Label7", "GroupBox1", {321, 376, 325, 13},
            QStringLiteral("所有酒方均系根据民间流传的酒方搜集整理，仅供参考。")},
        {"Label9", "GroupBox1", {9, 48, 26, 13}, QStringLiteral("风湿")},
        {"Label10", "GroupBox1", {48, 48, 26, 13}, QStringLiteral("跌打")},
        {"Label11", "GroupBox1", {88, 48, 26, 13}, QStringLiteral("活血")},
        {"Label12", "GroupBox1", {128, 48, 26, 13}, QStringLiteral("阳痿")},
        {"Label13", "GroupBox1", {168, 48, 26, 13}, QStringLiteral("气血")},
        {"Label14", "GroupBox1", {208, 48, 26, 13}, QStringLiteral("清热")},
        {"DBGrid1", "GroupBox1", {4, 72, 298, 294}, {}},
        {"Button_Copy", "GroupBox1", {452, 16, 75, 25}, QStringLiteral("复制")},
        {"Button_Refresh", "GroupBox1", {372, 16, 75, 25}, QStringLiteral("刷新")},
        {"Button_Search", "GroupBox1", {292, 16, 75, 25}, QStringLiteral("搜索")},
        {"searchkeyword", "GroupBox1", {8, 18, 273, 21}, QStringLiteral("请输入搜索关键词")},
        {"Memo_Info", "GroupBox1", {309, 72, 345, 294}, {}},
        {"GroupBox2", "TabSheet2", {0, 0, 657, 395}, {}},
        {"Label1", "GroupBox2", {40, 56, 195, 13}, QStringLiteral("软件名称：蘅芜方匣查询")},
        {"Label2", "GroupBox2", {40, 80, 65, 13}, QStringLiteral("软件版本：")},
        {"Label3", "GroupBox2", {40, 104, 208, 13}, site},
        {"Edit_SoftVer", "GroupBox2", {106, 76, 121, 21}, QStringLiteral(FANGXIA_VERSION)},
        {"Memo1", "GroupBox2", {40, 136, 457, 249},
            QStringLiteral("更新说明:\n1.优化了皮肤\n2.修正了win10不能正常打开的问题\n")},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.name << row.parent << row.geometry << row.text;
}

void TestWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    // Made before the window, so that the window's working copy is created under it.
    ScopedTempDir tmp;
    TForm1 window;
    QWidget *widget = child(window, name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    // Only text labels are judged by their text; picture labels and every other control must keep
    // their exact designed geometry.
    if (auto *label = qobject_cast<QLabel *>(widget); label && label->pixmap().isNull()) {
        // Sized to its text from the designed corner, never smaller than designed: the font's
        // line is taller than the designed 13 px, and Label3 names the configured host.
        QCOMPARE(label->pos(), geometry.topLeft());
        QVERIFY(label->width() >= geometry.width());
        QVERIFY(label->height() >= geometry.height());
        // Flags 0 measure the text as written, line breaks included; the label's contents must be
        // at least that wide, and at least one line of the font high.
        const QSize needed = label->fontMetrics().size(0, label->text());
        QVERIFY2(label->contentsRect().width() >= needed.width(),
            qPrintable(
                QStringLiteral("%1 < %2").arg(label->contentsRect().width()).arg(needed.width())));
        QVERIFY2(label->contentsRect().height() >= label->fontMetrics().height(),
            qPrintable(QString::number(label->contentsRect().height())));
    } else {
        QCOMPARE(widget->geometry(), geometry);
    }
    QCOMPARE(shownText(widget), text);
    // Every control takes the application's font family at 13 px.
    QCOMPARE(widget->font().families(), QApplication::font().families());
    QCOMPARE(widget->font().pixelSize(), 13);
}

void TestWindow::tabOrder()
{
    ScopedTempDir tmp;
    TForm1 window;
    auto *pages = child<QTabWidget>(window, QStringLiteral("PageControl1"));
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(pages->tabText(0), QStringLiteral("信息管理"));
    QCOMPARE(pages->tabText(1), QStringLiteral("关于我们"));

    // The whole cycle, from the tab strip round to it again.
    // With no control named to take it, the focus opens on the first in the chain: the tab strip.
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // A QTabWidget's focus proxy is its tab bar, so this checks that the strip holds the focus
    // first.
    QCOMPARE(QApplication::focusWidget(), pages->focusProxy());
    // Switched to the About page first, so that its fields are part of the chain that is walked.
    pages->setCurrentIndex(1); // so that the About page's fields take part in the chain

    QStringList chain;
    QWidget *start = pages->focusProxy();
    QVERIFY(start);
    // Walks the chain once around, stopping when it comes back to the tab strip.
    for (QWidget *w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
        // Keeps tab-focusable widgets of this window that have their own non-framework name and no
        // focus proxy, dropping Qt's internal and Scroll-prefixed parts.
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == &window && !w->focusProxy()
            && !w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_")
            && !w->objectName().startsWith(u"Scroll"))
            chain.append(w->objectName());
    }
    const QStringList expected {"DBGrid1", "Button_Copy", "Button_Refresh", "Button_Search",
        "searchkeyword", "Memo_Info", "Edit_SoftVer", "Memo1", "Button_Close", "Button_Updata",
        "Button_Web"};
    QCOMPARE(chain, expected);
}

void TestWindow::everyControlHasAnAccessibleName()
{
    ScopedTempDir tmp;
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Switched to the About page, as in tabOrder, before checking its controls.
    child<QTabWidget>(window, QStringLiteral("PageControl1"))->setCurrentIndex(1);
    const QList<QWidget *> controls = window.findChildren<QWidget *>();
    QStringList checked;
    for (QWidget *control : controls) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(u"qt_") || name.startsWith(u"Scroll")
            || name.startsWith(u"TabSheet"))
            continue; // the framework's own parts, and pages named by their tabs
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(), qPrintable(name));
        checked.append(name);
    }
    // Guards against a loop that silently skipped these controls, which would let the check above
    // pass with nothing tested.
    for (const char *name :
        {"Image1", "DBGrid1", "searchkeyword", "Memo_Info", "Edit_SoftVer", "Memo1"})
        QVERIFY2(checked.contains(QString::fromLatin1(name)), name);
}

void TestWindow::textIsInASongFace()
{
    // The test is skipped when this family is missing, since the reference drawing below needs it.
    const QString song = QStringLiteral("Noto Serif CJK SC");
    if (!QFontDatabase::hasFamily(song))
        QSKIP("Noto Serif CJK SC is not installed (Debian: fonts-noto-cjk)");
    const LookGuard plain;
    applyApplicationLook(); // over the identity that main() set, as the program starts
    ScopedTempDir tmp;
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A control draws the very pixels that the same control in the Song face draws.
    // The tab strip takes the application's font, not a second face (the style sheet lowers
    // the family's case).
    QCOMPARE(window.findChild<QTabBar *>()->font().families().value(0).toCaseFolded(),
        QApplication::font().families().value(0).toCaseFolded());
    // For each control, a bare widget of the same class with the same text and size, set
    // explicitly to the Song face at 13 px, must draw identical pixels.
    for (const char *name : {"Label7", "Button_Search"}) {
        QWidget *shown = child(window, QString::fromLatin1(name));
        QFont reference(song);
        reference.setPixelSize(13);
        QLabel label(shownText(shown));
        QPushButton button(shownText(shown));
        // A label is compared with the bare label, anything else with the bare button.
        QWidget *same = qobject_cast<QLabel *>(shown) ? static_cast<QWidget *>(&label) : &button;
        same->setFont(reference);
        same->resize(shown->size());
        // Both grabs are converted to RGB32 so that a difference in image format alone cannot fail
        // the comparison.
        QCOMPARE(shown->grab().toImage().convertToFormat(QImage::Format_RGB32),
            same->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}

void TestWindow::markedRowIsLitUnderSky()
{
    const LookGuard plain;
    applyApplicationLook();
    ScopedTempDir tmp;
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The grid's vertical header is the marker column that is sampled.
    QHeaderView *marker = child<QTableView>(window, QStringLiteral("DBGrid1"))->verticalHeader();
    const QImage image = marker->grab().toImage();
    // Samples one pixel two in from the left and two below the top of a row's section, and
    // compares it with the exact colour.
    const auto lit = [&](int row) {
        return image.pixelColor(2, marker->sectionViewportPosition(row) + 2)
            == QColor(0x4a, 0x8f, 0xd0);
    };
    // Row 0, current at start-up, is lit and row 1 is not.
    QVERIFY(lit(0));
    QVERIFY(!lit(1));
}

void TestWindow::windowFrame()
{
    ScopedTempDir tmp;
    TForm1 window;
    QCOMPARE(window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("蘅芜方匣 " FANGXIA_VERSION));
    QCOMPARE(window.size(), QSize(665, 612));
    // Equal minimum and maximum sizes fix the window at 665 by 612.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(child<QStatusBar>(window, QStringLiteral("StatusBar1"))->isSizeGripEnabled(), false);
    QCOMPARE(child(window, QStringLiteral("StatusPanel0"))->width(), 300);
    QCOMPARE(child(window, QStringLiteral("StatusPanel1"))->width(), 150);
    // The grid's model is a DataSource whose data set and connection carry the names checked
    // below.
    auto *source
        = qobject_cast<DataSource *>(child<QTableView>(window, QStringLiteral("DBGrid1"))->model());
    QVERIFY(source);
    QCOMPARE(source->objectName(), QStringLiteral("DataSource1"));
    QCOMPARE(source->dataSet()->objectName(), QStringLiteral("ADOQuery1"));
    QCOMPARE(source->dataSet()->connection()->objectName(), QStringLiteral("ADOConnection1"));
}

// Run at 100 % and again at 125, 150, 175 and 200 % (tst_window_scaled_*): the banner and the
// window's and the application's icons are the pictures drawn for the nearest pixel ratio, 1 or
// 2, never the 100 % ones enlarged, and the pixels the program carries are those of the drawn
// pictures. Between the two the banner is made as large as the screen's pixels, so that the
// painter does not stretch it.
void TestWindow::picturesForThePixelRatio()
{
    ScopedTempDir tmp;
    TForm1 window;
    const qreal ratio = window.devicePixelRatio();
    // The ratio must be the one the scaled run set through QT_SCALE_FACTOR, and it is taken to be
    // 1 when the variable is unset.
    QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
    // The nearest drawn ratio: 1.25 gives 1, while 1.5 and 1.75 give 2.
    const qreal drawnFor = ratio >= 1.5 ? 2 : 1;
    const QString suffix = drawnFor == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
    // Non-premultiplied ARGB32 with the ratio set to 1 on both sides of each comparison, so that
    // only size and pixels can differ.
    const auto shown = [](const QPixmap &pixmap) {
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        image.setDevicePixelRatio(1);
        return image;
    };
    // As the program carries it: premultiplied.
    const auto drawn = [&](const QString &name) {
        return QPixmap::fromImage(QImage(QStringLiteral(FANGXIA_PICTURES "/") + name + suffix)
                                      .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    };
    const auto picture = [&](const QString &name) {
        return shown(drawn(name));
    };

    const QPixmap banner = child<QLabel>(window, QStringLiteral("Image1"))->pixmap();
    QCOMPARE(banner.devicePixelRatio(), ratio);
    // At 1.25 the 665 by 130 banner becomes 831.25 by 162.5, which rounds to 831 by 163 pixels.
    QCOMPARE(banner.size(), (QSizeF(665, 130) * ratio).toSize());
    // The expected banner is the drawn picture scaled smoothly to exactly those pixels.
    QCOMPARE(shown(banner),
        shown(drawn("banner").scaled(
            banner.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    for (const int size : {32, 48}) {
        // Each icon size is asked for at the drawn ratio and must be the picture drawn for it.
        QCOMPARE(shown(window.windowIcon().pixmap(QSize(size, size), drawnFor)),
            picture(QStringLiteral("form-icon-%1").arg(size)));
    }
    for (const int size : {16, 32}) {
        QCOMPARE(shown(QApplication::windowIcon().pixmap(QSize(size, size), drawnFor)),
            picture(QStringLiteral("app-icon-%1").arg(size)));
    }
}

void TestWindow::shortcutLabelsAreGreenLinks()
{
    ScopedTempDir tmp;
    TForm1 window;
    // The six shortcut labels, Label9 to Label14.
    for (int n = 9; n <= 14; ++n) {
        auto *label = child<QLabel>(window, QStringLiteral("Label%1").arg(n));
        // Polished first, so that the palette and cursor read below are the ones the style sets.
        label->ensurePolished();
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    }
    child<QTabWidget>(window, QStringLiteral("PageControl1"))->setCurrentIndex(1);
    // Label3 sits on the About page, which is shown first.
    QCOMPARE(child(window, QStringLiteral("Label3"))->cursor().shape(), Qt::WhatsThisCursor);
}

void TestWindow::startUp()
{
    ScopedTempDir tmp;
    // Made before the window, so that any box shown at start-up is caught; none is expected.
    MessageBoxCloser boxes;
    {
        // Scoped, so that the window is destroyed before the temp dir is checked for leftovers.
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(statusPanel(window, 0), QStringLiteral("共955条信息"));
        QCOMPARE(statusPanel(window, 1), QString());
        QCOMPARE(listedRows(window), 955);

        // In a directory of its own that only this user may enter.
        const QString copy = window.workingCopyPath();
        // The copy lies one directory below the temp dir, in a directory of its own.
        QCOMPARE(QFileInfo(QFileInfo(copy).path()).path(), tmp.path());
        for (const auto &[path, mode] :
            {std::pair {copy, 0600u}, {QFileInfo(copy).path(), 0700u}}) {
            // lstat, not stat, so a symlink at either path is judged as itself.
            struct stat st
            {
            };
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
            QCOMPARE(st.st_uid, ::getuid());
            // Masking with 07777 drops the file-type bits but keeps setuid, setgid and sticky, so
            // those must be clear as well.
            QCOMPARE(st.st_mode & 07777, mode);
        }
        window.close();
    }
    // Closing and destroying the window leaves nothing under the temp dir.
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestWindow::unusableTempDir_data()
{
    QTest::addColumn<QString>("tempDir");
    QTest::newRow("missing") << "missing";
    // The second case points the temp dir below a regular file, where no directory can exist.
    QTest::newRow("under a regular file") << "plain/tmp";
}

void TestWindow::unusableTempDir()
{
    QFETCH(QString, tempDir);
    ScopedTempDir tmp;
    // The empty regular file that the "under a regular file" case needs.
    QFile plain(tmp.path() + QStringLiteral("/plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    tmp.pointAt(tmp.path() + u'/' + tempDir);

    MessageBoxCloser boxes;
    TForm1 window;
    window.show();
    // Exactly one box with the start-up failure text, no icon and the program's title; the window
    // still opens, with an empty list and an empty status panel.
    QCOMPARE(boxes.texts(), QStringList {kStartUpFailed});
    QCOMPARE(boxes.seen().first().title, kTitle);
    QCOMPARE(boxes.seen().first().icon, QMessageBox::NoIcon);
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("蘅芜方匣 " FANGXIA_VERSION));
    QCOMPARE(listedRows(window), 0);
    QCOMPARE(statusPanel(window, 0), QString());
    window.close();
    // The failed start-up leaves only the file the test made.
    QCOMPARE(filesBelow(tmp.path()), QStringList {QStringLiteral("plain")});
}

void TestWindow::closingDeletesTheCopy_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("退出 button") << true;
    QTest::newRow("close request") << false;
}

void TestWindow::closingDeletesTheCopy()
{
    QFETCH(bool, byButton);
    ScopedTempDir tmp;
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The copy exists while the window is open, so that its removal on close is a real check.
    QVERIFY(QFile::exists(window.workingCopyPath()));
    if (byButton)
        QTest::mouseClick(child(window, QStringLiteral("Button_Close")), Qt::LeftButton);
    else
        window.close();
    QVERIFY(!window.isVisible());
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestWindow::twoInstancesSideBySide()
{
    ScopedTempDir tmp;
    MessageBoxCloser boxes;
    TForm1 first;
    TForm1 second;
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(listedRows(first), 955);
    QCOMPARE(listedRows(second), 955);
    // Each window works on its own copy.
    QVERIFY(first.workingCopyPath() != second.workingCopyPath());
    // Taken before any edit, as the value that the untouched copy must keep.
    const QString title = titleOnDisk(first.workingCopyPath(), 1);

    // Each edits its own copy, as the grid posts an edit; the other's stays as it was.
    const auto edit = [](TForm1 &window, const QString &text) {
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        WindowDriver ui(window);
        ui.clickTitle(0);
        QTest::keyClick(ui.grid(), Qt::Key_F2);
        QVERIFY(ui.editor());
        ui.editor()->selectAll();
        WindowDriver::type(ui.editor(), text);
        WindowDriver::submit(ui.editor());
        QTest::keyClick(ui.grid(), Qt::Key_Down);
    };
    edit(first, QStringLiteral("甲改的"));
    QCOMPARE(titleOnDisk(first.workingCopyPath(), 1), QStringLiteral("甲改的"));
    QCOMPARE(titleOnDisk(second.workingCopyPath(), 1), title);
    edit(second, QStringLiteral("乙改的"));
    QCOMPARE(titleOnDisk(second.workingCopyPath(), 1), QStringLiteral("乙改的"));
    QCOMPARE(titleOnDisk(first.workingCopyPath(), 1), QStringLiteral("甲改的"));

    // Neither's exit touches the other's copy.
    const QString firstCopy = first.workingCopyPath();
    // The second window closes first; the first's copy on disk and its grid must both keep its
    // edit.
    second.close();
    QCOMPARE(titleOnDisk(firstCopy, 1), QStringLiteral("甲改的"));
    QCOMPARE(WindowDriver(first).title(0), QStringLiteral("甲改的"));
    first.close();
    // Once both are closed, no copy is left.
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestWindow::styleNotFound()
{
    const LookGuard plain;
    MessageBoxCloser boxes;
    // An unknown style returns false, shows a single box with the program's title, and leaves the
    // style sheet empty.
    QVERIFY(!TrySetStyle(QStringLiteral("Autumn")));
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("Style 'Autumn' not found")});
    QCOMPARE(boxes.seen().first().title, kTitle);
    QCOMPARE(qApp->styleSheet(), QString());

    // A known style loads without a further box.
    QVERIFY(TrySetStyle(QStringLiteral("sky")));
    QVERIFY(!qApp->styleSheet().isEmpty());
    QCOMPARE(boxes.texts().size(), 1);
}

// The edit controls' menus in Qt's own Chinese, as Debian translates them.
void TestWindow::qtsOwnTextsInChinese()
{
    TForm1 window;
    const WindowDriver ui(window);
    // The menu returned by createStandardContextMenu belongs to the caller, so the unique_ptr
    // deletes it.
    const std::unique_ptr<QMenu> menu(ui.searchBox()->createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text().section(u'\t', 0, 0);
    QVERIFY2(texts.contains(QStringLiteral("复制(&C)")) && texts.contains(QStringLiteral("全选")),
        qPrintable(texts.join(u'|') + QStringLiteral(" (is qt6-translations-l10n installed?)")));
}

// The program's own boxes take Qt's Chinese button; the platform's English boxes keep theirs.
void TestWindow::boxesKeepTheirLanguage_data()
{
    // A callable that raises a box; MessageBoxCloser reads the box's buttons while it is open and
    // then closes it.
    QTest::addColumn<std::function<void()>>("show");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("message") << std::function<void()>([] { ShowMessage(QStringLiteral("文")); })
                             << QStringList {QStringLiteral("确定")};
    QTest::newRow("delete confirmation")
        << std::function<void()>([] { confirm(QStringLiteral("Delete record?")); })
        << QStringList {QStringLiteral("OK"), QStringLiteral("Cancel")};
    QTest::newRow("error box") << std::function<void()>([] {
        showErrorWithFullStop(QStringLiteral("Disk full"));
    }) << QStringList {QStringLiteral("OK")};
}

void TestWindow::boxesKeepTheirLanguage()
{
    QFETCH(std::function<void()>, show);
    QFETCH(QStringList, buttons);
    MessageBoxCloser boxes;
    QStringList shown;
    // Runs while the box is up and reads the buttons of the active modal widget.
    boxes.setWhileShown([&] {
        for (const QAbstractButton *button :
            qobject_cast<QMessageBox *>(QApplication::activeModalWidget())->buttons())
            shown << button->text();
    });
    show();
    // Both lists are sorted, so button order does not matter.
    shown.sort();
    buttons.sort();
    QCOMPARE(shown, buttons);
}

// The cases surround '.' in code order: '/', just above it, gains a full stop, and so do letters,
// digits and the far higher full-width mark; '-', just below it, and the lower '!' and ')' do not,
// nor does '.' itself or an empty message.
void TestWindow::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Disk full"
                            << "Disk full.";
    QTest::newRow("digit") << "code 9"
                           << "code 9.";
    QTest::newRow("slash, just above") << "a/"
                                       << "a/.";
    QTest::newRow("full stop itself") << "done."
                                      << "done.";
    QTest::newRow("hyphen, just below") << "a-"
                                        << "a-";
    QTest::newRow("exclamation mark") << "stop!"
                                      << "stop!";
    QTest::newRow("closing parenthesis") << "(x)"
                                         << "(x)";
    QTest::newRow("full-width exclamation") << "错误！"
                                            << "错误！.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWindow::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // Qualified with :: because this test slot has the same name as the free function it calls.
    QCOMPARE(::errorBoxText(message), shown);
}

FANGXIA_WINDOW_TEST_MAIN(TestWindow)

#include "tst_window.moc"
