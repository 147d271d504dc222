#include "tform1.h"
#include "ui_aboutpage.h"
#include "ui_tform1.h"

#include "announcer.h"
#include "embeddedicon.h"
#include "failureboundary.h"
#include "messagebox.h"
#include "panecycle.h"
#include "printondemand.h"
#include "recipeprint.h"
#include "recipequeries.h"
#include "recipetext.h"
#include "replacefile.h"
#include "screenfit.h"
#include "searchmarks.h"
#include "textzoom.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>

namespace {

constexpr QSize kClientSize(665, 612);
constexpr int kStatusPanelWidths[] = {300, 150};
constexpr int kTitleColumnWidth = 300;

// Each page's address ends in the version text, exactly as the About page holds it.
const QString kHomePage = QStringLiteral("http://" FANGXIA_SITE_HOST "/?v=Korvel");
const QString kOnlineEdition
    = QStringLiteral("http://" FANGXIA_SITE_HOST "/Class.asp?ID=120&v=Korvel");
const QString kDownloads = QStringLiteral("http://" FANGXIA_UPDATE_HOST "/?v=Korvel");

// As the About page shows it until the user edits it there.
const QString kSoftwareVersion = QStringLiteral(FANGXIA_VERSION);

// Labels size themselves to their text from their designed corner: the form's font has a
// taller line than the designed height, and the site's host may be longer than designed.
void fitLabelsToText(QWidget *page)
{
    for (QLabel *label : page->findChildren<QLabel *>())
        label->resize(label->size().expandedTo(label->sizeHint()));
}

QString totalCountText(int count)
{
    return QStringLiteral("共%1条信息").arg(count);
}

// The one local file dropped, if that is what is dropped.
QString droppedFile(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

// The PDF's suggested name, after the recipe's title, in the user's documents.
QString pdfPathFor(QString title)
{
    title.replace(u'/', u'／');
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath((title.isEmpty() ? QStringLiteral("酒方") : title) + QStringLiteral(".pdf"));
}

} // namespace

TForm1::TForm1(const CollectionFile &collectionFile, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm1>())
{
    ADOConnection1.setObjectName(QStringLiteral("ADOConnection1"));
    ADOQuery1.setObjectName(QStringLiteral("ADOQuery1"));
    DataSource1.setObjectName(QStringLiteral("DataSource1"));

    // Before the controls are made: changing the flags re-polishes every control.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui->setupUi(this);
    m_searchPrompt = ui->searchkeyword->text();
    setAttribute(Qt::WA_StyledBackground); // so that a style sheet can colour the window
    new ScreenFit(this, kClientSize);
    setWindowIcon(embeddedIcon({QStringLiteral("form-icon-32"), QStringLiteral("form-icon-48")}));

    addStatusPanels();
    showDesignedLooks();
    makeAboutPage();
    ui->DBGrid1->setDataSource(&DataSource1);
    connectHandlers();
    addPaneCommands();
    addSearchShortcuts();
    addKeyboardWays();

    FormCreate(collectionFile);
}

TForm1::~TForm1() = default;

void TForm1::addStatusPanels()
{
    for (int i = 0; i < 2; ++i) {
        m_statusPanels[i] = new QLabel(ui->StatusBar1);
        m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_statusPanels[i]->setFixedWidth(kStatusPanelWidths[i]);
        m_statusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_statusPanels[i]->setIndent(3);
        ui->StatusBar1->addWidget(m_statusPanels[i]);
    }
    // Panel 0 is heard as the count it shows: a label with no name of its own is named by its
    // text; each new text is also said as it is written. Panel 1 stays empty.
    m_statusPanels[0]->setAccessibleDescription(QStringLiteral("信息条数"));
    m_statusPanels[1]->setAccessibleName(QStringLiteral("状态"));
}

// What the form cannot say by itself: the banner for the screen's pixel ratio, the labels'
// sizes, the shortcuts' green.
void TForm1::showDesignedLooks()
{
    ui->Image1->setPixmap(
        embeddedPicture(QStringLiteral("banner"), ui->Image1->size(), devicePixelRatio()));
    fitLabelsToText(ui->TabSheet1);
    for (QLabel *shortcut : topicLabels()) {
        QPalette green = shortcut->palette();
        green.setColor(QPalette::WindowText, QColor(0, 128, 0));
        shortcut->setPalette(green);
    }
}

QList<ClickableLabel *> TForm1::topicLabels() const
{
    return {ui->Label9, ui->Label10, ui->Label11, ui->Label12, ui->Label13, ui->Label14};
}

// What a keyboard user has besides Tab: Alt+1 to Alt+6 for the topics, F6 between the search
// box, the list and the pane; and what a screen reader user hears: the status panel's counts
// and the recipe when the keyboard reaches the pane.
void TForm1::addKeyboardWays()
{
    int key = Qt::Key_1;
    for (ClickableLabel *topic : topicLabels())
        topic->setShortcut(QKeySequence(Qt::ALT | Qt::Key(key++)));
    new PaneCycle(this, {ui->searchkeyword, ui->DBGrid1, ui->Memo_Info});
    m_announcer = new Announcer(this);
    m_announcer->setObjectName(QStringLiteral("Announcer"));
    m_announcer->readOnKeyboardFocus(ui->Memo_Info);
}

void TForm1::makeAboutPage()
{
    m_about = std::make_unique<Ui::AboutPage>();
    Ui::AboutPage &page = *m_about;
    page.setupUi(ui->TabSheet2);
    page.Edit_SoftVer->setText(kSoftwareVersion);
    // What the form cannot say by itself: the site's host and the notes' colour.
    page.Label3->setText(page.Label3->text() + u' ' + QStringLiteral(FANGXIA_SITE_HOST));
    fitLabelsToText(ui->TabSheet2);
    QPalette releaseNotes = page.Memo1->palette();
    releaseNotes.setColor(QPalette::Base, releaseNotes.color(QPalette::Midlight));
    page.Memo1->setPalette(releaseNotes);
    connect(page.Label3, &ClickableLabel::clicked, this, &TForm1::Label3Click);
    // Made last, the page's fields would come last in the focus chain; they follow the text pane.
    setTabOrder(ui->Memo_Info, page.Edit_SoftVer);
    setTabOrder(page.Edit_SoftVer, page.Memo1);
}

QString TForm1::softwareVersion() const
{
    return m_about->Edit_SoftVer->text();
}

void TForm1::connectHandlers()
{
    connect(ui->Button_Close, &QPushButton::clicked, this, &TForm1::Button_CloseClick);
    connect(ui->Button_Refresh, &QPushButton::clicked, this, &TForm1::Button_RefreshClick);
    connect(ui->Button_Search, &QPushButton::clicked, this, &TForm1::Button_SearchClick);
    connect(ui->searchkeyword, &SearchEdit::clicked, this, &TForm1::searchkeywordClick);
    connect(ui->searchkeyword, &SearchEdit::doubleClicked, this, &TForm1::searchkeywordDblClick);
    connect(ui->Label9, &ClickableLabel::clicked, this, &TForm1::Label9Click);
    connect(ui->Label10, &ClickableLabel::clicked, this, &TForm1::Label10Click);
    connect(ui->Label11, &ClickableLabel::clicked, this, &TForm1::Label11Click);
    connect(ui->Label12, &ClickableLabel::clicked, this, &TForm1::Label12Click);
    connect(ui->Label13, &ClickableLabel::clicked, this, &TForm1::Label13Click);
    connect(ui->Label14, &ClickableLabel::clicked, this, &TForm1::Label14Click);
    connect(ui->DBGrid1, &DBGrid::cellClick, this, &TForm1::DBGrid1CellClick);
    connect(ui->Button_Copy, &QPushButton::clicked, this, &TForm1::Button_CopyClick);
    connect(ui->Image1, &ClickableLabel::clicked, this, &TForm1::Image1Click);
    connect(ui->Button_Web, &QPushButton::clicked, this, &TForm1::Button_WebClick);
    connect(ui->Button_Updata, &QPushButton::clicked, this, &TForm1::Button_UpdataClick);
    connect(&DataSource1, &DataSource::editRefused, this, &showErrorWithFullStop);
    connect(ui->Action_Open, &QAction::triggered, this, &TForm1::Action_OpenExecute);
    connect(ui->Action_Print, &QAction::triggered, this, &TForm1::Action_PrintExecute);
    connect(ui->Action_ExportPdf, &QAction::triggered, this, &TForm1::Action_ExportPdfExecute);
}

void TForm1::addSearchShortcuts()
{
    m_marks = std::make_unique<SearchMarks>(ui->Memo_Info);
    connect(
        new QShortcut(Qt::Key_F3, this), &QShortcut::activated, this, [this] { m_marks->next(); });
    connect(new QShortcut(Qt::SHIFT | Qt::Key_F3, this), &QShortcut::activated, this,
        [this] { m_marks->previous(); });
    for (const QKeySequence &keys :
        {QKeySequence(QKeySequence::Find), QKeySequence(Qt::CTRL | Qt::Key_L)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] {
            ui->searchkeyword->setFocus(Qt::ShortcutFocusReason);
            ui->searchkeyword->selectAll();
        });
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

void TForm1::FormCreate(const CollectionFile &collectionFile)
{
    m_caption = windowTitle() + u' ' + softwareVersion();
    setWindowTitle(m_caption);
    const std::optional<QString> databaseFile = collectionFile ? collectionFile() : QString();
    if (!databaseFile) {
        m_collectionRefused = true;
        return;
    }
    if (!showCollection(*databaseFile))
        ShowMessage(QStringLiteral("程序发生未知错误,请联系客服！"));
}

Outcome TForm1::showCollection(const QString &databaseFile)
{
    if (Outcome made = m_workingCopy.make(databaseFile); !made)
        return made;
    ADOConnection1.setDatabaseFile(m_workingCopy.path());
    const Result<int> count = countRecipes(ADOQuery1);
    if (!count)
        return Failure {count.error()};
    setStatusText(totalCountText(count.value()));
    if (Outcome listed = showListing(); !listed)
        return listed;
    // The listing holds what the window shows; the pages it was read from need not stay in
    // memory while the window is drawn.
    if (Outcome released = ADOConnection1.releaseCachedPages(); !released)
        return released;
    installWheelHook();
    return {};
}

void TForm1::FormClose()
{
    ADOConnection1.close();
    m_workingCopy.discard();
}

void TForm1::Button_CloseClick()
{
    close();
}

void TForm1::Button_RefreshClick()
{
    succeeded(showListing());
}

Outcome TForm1::showListing()
{
    if (Outcome opened = openListing(ADOQuery1); !opened)
        return opened;
    m_marks->setSearch(std::nullopt, {});
    arrangeColumns();
    setStatusText(totalCountText(ADOQuery1.recordCount()));
    return {};
}

void TForm1::Button_SearchClick()
{
    const QString keyword = ui->searchkeyword->text();
    if (keyword.isEmpty()) {
        ShowMessage(QStringLiteral("请输入搜索关键词！"));
        return;
    }
    const Result<std::optional<SearchWay>> way = openSearch(ADOQuery1, keyword);
    if (!succeeded(way))
        return;
    setStatusText(
        QStringLiteral("关于%1的信息,共搜索到%2条").arg(keyword).arg(ADOQuery1.recordCount()));
    if (ADOQuery1.isEmpty()) {
        ShowMessage(QStringLiteral("对不起没有找到相关信息！请重新输入关键词"));
        if (!succeeded(openAllRecipes(ADOQuery1)))
            return;
    }
    m_marks->setSearch(way.value(), keyword);
    arrangeColumns();
}

void TForm1::searchkeywordClick()
{
    ui->searchkeyword->clear();
}

void TForm1::searchkeywordDblClick()
{
    ui->searchkeyword->clear();
}

void TForm1::Label9Click()
{
    searchFor(QStringLiteral("风湿"));
}

void TForm1::Label10Click()
{
    searchFor(QStringLiteral("跌打"));
}

void TForm1::Label11Click()
{
    searchFor(QStringLiteral("活血"));
}

void TForm1::Label12Click()
{
    searchFor(QStringLiteral("阳痿"));
}

void TForm1::Label13Click()
{
    searchFor(QStringLiteral("气血"));
}

void TForm1::Label14Click()
{
    searchFor(QStringLiteral("清热"));
}

void TForm1::DBGrid1CellClick(int /*column*/)
{
    const Result<QVariant> text = ADOQuery1.field(RecipeColumn::Text);
    if (!succeeded(text))
        return;
    ui->Memo_Info->setPlainText(formatRecipeText(text.value().toString()));
    m_shownTitle = ADOQuery1.field(RecipeColumn::Title).value().toString();
    m_marks->markPane();
}

void TForm1::Button_CopyClick()
{
    if (ui->Memo_Info->toPlainText().isEmpty()) {
        ShowMessage(QStringLiteral("请选择一条信息再复制！"));
        return;
    }
    ui->Memo_Info->selectAll();
    // As text only: the pane's own copy would also offer its formatting as HTML.
    QGuiApplication::clipboard()->setText(ui->Memo_Info->toPlainText());
    ShowMessage(QStringLiteral("该信息已经拷贝到剪切板."));
}

void TForm1::Image1Click()
{
    openPage(kHomePage);
}

void TForm1::Label3Click()
{
    openPage(kHomePage);
}

void TForm1::Button_WebClick()
{
    openPage(kOnlineEdition);
}

void TForm1::Button_UpdataClick()
{
    openPage(kDownloads);
}

void TForm1::Action_OpenExecute()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("打开酒方集"), {},
        QStringLiteral("酒方集 (*.mdb *.exe *.sqlite *.db *.tsv);;所有文件 (*)"));
    if (!file.isEmpty())
        openCollection(file);
}

void TForm1::Action_PrintExecute()
{
    const QString text = ui->Memo_Info->toPlainText();
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("请选择一条信息再打印！"));
        return;
    }
    const QString failure = printRecipeThroughDialog(this, m_shownTitle, text);
    if (!failure.isEmpty())
        ShowMessage(failure);
}

void TForm1::Action_ExportPdfExecute()
{
    const QString text = ui->Memo_Info->toPlainText();
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("请选择一条信息再导出！"));
        return;
    }
    QFileDialog dialog(this, QStringLiteral("导出为PDF"), pdfPathFor(m_shownTitle),
        QStringLiteral("PDF 文件 (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    const QByteArray pdf = recipePdf(m_shownTitle, text);
    const QString failure = pdf.isEmpty() ? QStringLiteral("无法生成PDF") : replaceFile(path, pdf);
    if (!failure.isEmpty())
        ShowMessage(QStringLiteral("无法写入“%1”：%2").arg(path, failure));
}

// The zoom and the page commands, in the pane's menu after its own edit commands.
void TForm1::addPaneCommands()
{
    m_paneActions += (new TextZoom(ui->Memo_Info, ui->DBGrid1, this))->actions();
    auto *pageCommands = new QAction(this);
    pageCommands->setSeparator(true);
    m_paneActions += {pageCommands, ui->Action_Print, ui->Action_ExportPdf};
    ui->Memo_Info->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Memo_Info, &QWidget::customContextMenuRequested, this, &TForm1::showPaneMenu);
}

void TForm1::showPaneMenu(const QPoint &pos)
{
    const std::unique_ptr<QMenu> menu(ui->Memo_Info->createStandardContextMenu(pos));
    menu->addSeparator();
    menu->addActions(m_paneActions);
    menu->exec(ui->Memo_Info->viewport()->mapToGlobal(pos));
}

// The window then works on the file's collection as after start with that file; a refused file
// leaves it on the one it had.
void TForm1::openCollection(const QString &file)
{
    if (!m_readCollection)
        return;
    const CollectionReading reading = m_readCollection(file);
    if (!reading.refusal.isEmpty()) {
        ShowMessage(reading.refusal);
        return;
    }
    if (!succeeded(ADOQuery1.close()))
        return;
    ADOConnection1.close();
    ui->Memo_Info->clear();
    m_shownTitle.clear();
    ui->searchkeyword->setText(m_searchPrompt);
    showCollectionFile(file);
    succeeded(showCollection(reading.databaseFile));
}

void TForm1::showCollectionFile(const QString &file)
{
    setWindowTitle(m_caption + QStringLiteral(" — ") + QFileInfo(file).fileName());
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // After the drop has ended: the source waits for its answer while a box is up.
    QTimer::singleShot(0, this, [this, file] { openCollection(file); });
}

void TForm1::openPage(const QString &prefix)
{
    // Whether a browser opened is not the program's concern.
    QDesktopServices::openUrl(QUrl(prefix + softwareVersion(), QUrl::TolerantMode));
}

// Every wheel event over the list, its scroll bars included, goes to NewGridWndProc first.
void TForm1::installWheelHook()
{
    for (QWidget *part : {static_cast<QWidget *>(ui->DBGrid1), ui->DBGrid1->viewport(),
             static_cast<QWidget *>(ui->DBGrid1->verticalScrollBar()),
             static_cast<QWidget *>(ui->DBGrid1->horizontalScrollBar())})
        part->installEventFilter(this);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The window filters only the list's parts, so every wheel event here is the list's.
    if (event->type() == QEvent::Wheel)
        return NewGridWndProc(static_cast<QWheelEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

// One row per wheel event, whatever its distance: towards the user is the next recipe.
// Horizontal wheeling, and the empty events that only open or close a touchpad gesture,
// stay the list's own.
bool TForm1::NewGridWndProc(QWheelEvent *event)
{
    const int distance = event->angleDelta().y();
    const bool gestureEdge = event->angleDelta().isNull() && event->phase() != Qt::NoScrollPhase
        && event->phase() != Qt::ScrollUpdate;
    if ((distance == 0 && event->angleDelta().x() != 0) || gestureEdge)
        return false;
    succeeded(ADOQuery1.moveBy(distance < 0 ? 1 : -1));
    return true;
}

void TForm1::searchFor(const QString &keyword)
{
    ui->searchkeyword->setText(keyword);
    ui->Button_Search->click();
}

// The list shows titles only: the number and the text stay in the data set for the handlers.
void TForm1::arrangeColumns()
{
    ui->DBGrid1->setColumnHidden(RecipeColumn::Number, true);
    ui->DBGrid1->setColumnHidden(RecipeColumn::Text, true);
    ui->DBGrid1->setColumnWidth(RecipeColumn::Title, kTitleColumnWidth);
}

void TForm1::setStatusText(const QString &text)
{
    m_statusPanels[0]->setText(text);
    m_announcer->announce(text);
}
