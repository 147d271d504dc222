// The baseline of start-up: the program's window, made and shown as the program makes it, with
// no collection at all: no working copy, no SQLite, no listing. Its record list shows the
// listing's first titles in as many rows as the shipped collection has, under the listing's
// column title and with the row marker, and its status panel the count: the program's first
// screen, so that the controls and the glyphs they draw are paid for as the program pays.
#include "application.h"
#include "firsttitles.h"
#include "shownprobe.h"
#include "startup.h"
#include "tform1.h"

#include <QAbstractTableModel>
#include <QLabel>
#include <QTableView>

#include <optional>

namespace {

class FirstTitles final : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : kRecordCount;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() >= m_titles.size())
            return {};
        return m_titles.at(index.row());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return QStringLiteral("标题");
        return section == 0 ? QStringLiteral("▸") : QString();
    }

private:
    const QStringList m_titles = QString::fromUtf8(kFirstTitles).split(u'\n');
};

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    failOnMessageBox();
    prepareApplication();
    FirstTitles titles;
    // A refused collection file: the form makes its controls and reads nothing.
    TForm1 form([] { return std::optional<QString>(); });
    auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGrid1"));
    grid->setModel(&titles);
    grid->setColumnWidth(0, 300); // as the listing's titles are arranged
    form.findChild<QLabel *>(QStringLiteral("StatusPanel0"))
        ->setText(QStringLiteral("共%1条信息").arg(kRecordCount));
    // The grid's own handlers follow the form's empty data set: it must not take a current row.
    form.setFocus();
    form.show();
    whenShown(form, reportStarted);
    return QApplication::exec();
}
