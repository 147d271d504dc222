#pragma once

#include "adoconnection.h"
#include "adoquery.h"
#include "datasource.h"
#include "readingfolder.h"
#include "workingcopy.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Announcer;
class ClickableLabel;
class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class SearchMarks;
class QWheelEvent;

namespace Ui {
class AboutPage;
class TForm1;
} // namespace Ui

// The program's one window.
//
// How the rooms fit: the window (ui/) owns the working copy of the embedded database, the
// connection to it and the one query that the record list DBGrid1 shows through DataSource1
// (store/). Every user action runs one handler below; the handlers ask the store to run its
// statements (store/recipequeries.h) and show the outcome, a failure in the error box.
class TForm1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    // The collection to open, asked for only when FormCreate makes the working copy, so that a
    // user's file can still be read while the controls are built: a file in the program's SQLite
    // form, or no answer when the file was refused (the reason already said). Without one, the
    // embedded collection.
    using CollectionFile = std::function<std::optional<QString>()>;

    // Runs FormCreate before it returns, as creating the window does.
    explicit TForm1(const CollectionFile &collectionFile = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    // The collection file was refused: the window has nothing to show and is not to be shown.
    bool collectionRefused() const { return m_collectionRefused; }

    // This window's working copy while it has one: each window has its own.
    QString workingCopyPath() const { return m_workingCopy.path(); }

    // A user's collection file read for Action_Open or a drop: the collection in the program's
    // SQLite form, in a folder of the reading's own that goes with the answer, or why the file was
    // refused, naming it.
    struct CollectionReading
    {
        std::unique_ptr<ReadingFolder> directory;
        QString databaseFile;
        QString refusal;
    };
    using CollectionReader = std::function<CollectionReading(const QString &file)>;
    // How the window reads a file it is to open; without a reader it opens none.
    void setCollectionReader(const CollectionReader &reader) { m_readCollection = reader; }
    // The caption names file while its collection is the one shown.
    void showCollectionFile(const QString &file);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void FormCreate(const CollectionFile &collectionFile);
    void FormClose();
    void Button_CloseClick();
    void Button_RefreshClick();
    void Button_SearchClick();
    void searchkeywordClick();
    void searchkeywordDblClick();
    void Label9Click();
    void Label10Click();
    void Label11Click();
    void Label12Click();
    void Label13Click();
    void Label14Click();
    void DBGrid1CellClick(int column);
    void Button_CopyClick();
    void Image1Click();
    void Label3Click();
    void Button_WebClick();
    void Button_UpdataClick();
    bool NewGridWndProc(QWheelEvent *event);
    void Action_OpenExecute();
    void Action_PrintExecute();
    void Action_ExportPdfExecute();
    // A user's collection file read through the reader, then shown as after start.
    void openCollection(const QString &file);

    void addStatusPanels();
    QList<ClickableLabel *> topicLabels() const;
    void addKeyboardWays();
    void showDesignedLooks();
    // The About page's controls (aboutpage.ui).
    void makeAboutPage();
    QString softwareVersion() const;
    void connectHandlers();
    // A working copy of the collection in databaseFile, listed as after start, up to the first
    // failure.
    Outcome showCollection(const QString &databaseFile);
    // The listing command without its error box.
    Outcome showListing();
    // F3 and Shift+F3 between the marks of a search, Ctrl+F and Ctrl+L to the search box.
    void addSearchShortcuts();
    void installWheelHook();
    void openPage(const QString &prefix);
    void searchFor(const QString &keyword);
    void arrangeColumns();
    void setStatusText(const QString &text);
    void addPaneCommands();
    // The pane's own edit commands, then the window's commands on the pane.
    void showPaneMenu(const QPoint &pos);

    // Declared first so that it goes last: the connection closes before the copy is deleted.
    WorkingCopy m_workingCopy;
    AdoConnection ADOConnection1;
    AdoQuery ADOQuery1 {&ADOConnection1};
    DataSource DataSource1 {&ADOQuery1};
    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<Ui::AboutPage> m_about;
    std::unique_ptr<SearchMarks> m_marks;
    QLabel *m_statusPanels[2] = {};
    // After the pane's own entries in its context menu.
    QList<QAction *> m_paneActions;
    Announcer *m_announcer = nullptr;
    bool m_collectionRefused = false;
    CollectionReader m_readCollection;
    QString m_caption;
    QString m_searchPrompt;
    // The title of the recipe the pane shows, for its page.
    QString m_shownTitle;
};
