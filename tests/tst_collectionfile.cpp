// The window on a user's collection file, read through the built program's reading mode: the
// window shows that collection as it shows the embedded one, and a refused file is said in the
// box before any window exists.
#include "collectionfile.h"
#include "support/messageboxcloser.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "support/windowdriver.h"
#include "tform1.h"

#include <QTest>

namespace {

const QString kProgram = QStringLiteral(FANGXIA_PROGRAM);

} // namespace

class TestCollectionFile final : public QObject
{
    Q_OBJECT

private slots:
    void windowShowsTheFilesCollection_data();
    void windowShowsTheFilesCollection();
    void refusedFileIsSaidInTheBox();
};

void TestCollectionFile::windowShowsTheFilesCollection_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Jet 4") << QStringLiteral(FANGXIA_FIXTURES "/jet4/recipes-v2000.mdb");
    QTest::newRow("PE32+ program file")
        << QStringLiteral(FANGXIA_PROGRAM_FIXTURES "/collection-pe32plus.exe");
}

void TestCollectionFile::windowShowsTheFilesCollection()
{
    QFETCH(QString, file);
    ScopedTempDir tmp;
    MessageBoxCloser boxes;
    {
        std::optional<ConvertedCollection> collection = openCollectionFile(kProgram, file);
        QVERIFY(collection);
        TForm1 window(collection->databaseFile);
        collection.reset();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const WindowDriver ui(window);
        QCOMPARE(ui.status(), QStringLiteral("共11条信息"));
        QCOMPARE(ui.rows(), 11);
        QCOMPARE(ui.title(0), QStringLiteral("人参酒（一）"));

        ui.searchBox()->setText(QStringLiteral("酒"));
        ui.click(QStringLiteral("Button_Search"));
        QCOMPARE(ui.status(), QStringLiteral("关于酒的信息,共搜索到8条"));
        window.close();
    }
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestCollectionFile::refusedFileIsSaidInTheBox()
{
    ScopedTempDir tmp;
    const QString file = tmp.path() + QStringLiteral("/不存在.mdb");
    MessageBoxCloser boxes;
    QVERIFY(!openCollectionFile(kProgram, file));
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("无法读取“%1”：文件不存在").arg(file)});
    QCOMPARE(boxes.seen().first().title, QStringLiteral("蘅芜方匣查询"));
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

FANGXIA_WINDOW_TEST_MAIN(TestCollectionFile)
#include "tst_collectionfile.moc"
