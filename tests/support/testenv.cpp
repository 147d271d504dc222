#include "testenv.h"

#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>

ScopedTempDir::ScopedTempDir()
    : m_previous(qgetenv("TMPDIR"))
{
    qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
}

ScopedTempDir::~ScopedTempDir()
{
    qputenv("TMPDIR", m_previous);
}

void ScopedTempDir::pointAt(const QString &path)
{
    qputenv("TMPDIR", QFile::encodeName(path));
}

QStringList filesBelow(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(dir).relativeFilePath(it.next()));
    out.sort();
    return out;
}

namespace {

const QString kDisk = QStringLiteral("disk");

template<typename Use>
void withDisk(const QString &path, Use use)
{
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDisk);
        db.setDatabaseName(path);
        if (db.open())
            use(db);
    }
    QSqlDatabase::removeDatabase(kDisk);
}

} // namespace

QString titleOnDisk(const QString &path, qint64 id)
{
    QString title = QStringLiteral("<no row>");
    withDisk(path, [&](const QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT 标题 FROM data WHERE 编号 = ?"));
        query.addBindValue(id);
        if (query.exec() && query.next())
            title = query.value(0).toString();
    });
    return title;
}

void runOnDisk(const QString &path, const QString &sql)
{
    bool done = false;
    withDisk(path, [&](const QSqlDatabase &db) { done = QSqlQuery(db).exec(sql); });
    if (!done)
        qFatal("cannot run %s on %s", qPrintable(sql), qPrintable(path));
}
