/*
 * Helpers for checking disk state. ScopedTempDir gives each test a temporary directory and points
 * TMPDIR at it through a ScopedEnvironment. filesBelow and statesBelow list what lies under a
 * directory, so a listing taken before can be compared with one taken after. titleOnDisk and
 * runOnDisk open a SQLite file through a short-lived named connection of their own.
 */
#include "testenv.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>

// m_dir is declared before m_variable, so the directory exists when its path is taken for TMPDIR.
// Members are destroyed in reverse order, so TMPDIR is put back before the directory is removed.
ScopedTempDir::ScopedTempDir()
    : m_variable("TMPDIR", QFile::encodeName(m_dir.path()))
{
}

void ScopedTempDir::pointAt(const QString &path)
{
    m_variable.set(QFile::encodeName(path));
}

QStringList filesBelow(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(dir).relativeFilePath(it.next()));
    // Sorted so that two listings compare equal whatever order the iterator walked in.
    out.sort();
    return out;
}

QStringList statesBelow(const QString &dir)
{
    QStringList out;
    for (const QString &name : filesBelow(dir)) {
        const QString path = dir + u'/' + name;
        struct stat st
        {
        };
        // lstat reads a link itself, not its target. An entry that vanished after the listing is
        // reported as gone instead of failing the call.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            out.append(name + QStringLiteral(": gone"));
            continue;
        }
        QString state = QStringLiteral("%1: mode %2, owner %3, %4 bytes, changed %5.%6")
                            .arg(name)
                            .arg(st.st_mode, 0, 8)
                            .arg(st.st_uid)
                            .arg(st.st_size)
                            .arg(st.st_ctim.tv_sec)
                            .arg(st.st_ctim.tv_nsec);
        if (S_ISLNK(st.st_mode))
            state += QStringLiteral(", to ") + QFile::symLinkTarget(path);
        QFile file(path);
        // S_ISREG is tested before open, so a FIFO or device is never opened for hashing.
        if (S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly))
            state += QStringLiteral(", sha1 ")
                + QString::fromLatin1(
                    QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
        out.append(state);
    }
    return out;
}

namespace {

const QString kDisk = QStringLiteral("disk");

template<typename Use>
void withDisk(const QString &path, Use use)
{
    {
        // The connection name is fixed and each call adds it and then removes it, so calls must
        // not nest.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDisk);
        db.setDatabaseName(path);
        if (db.open())
            use(db);
    }
    // This runs after the inner scope has ended, so no QSqlDatabase handle to the connection is
    // alive when it is removed.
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
    // A failed open and a failed statement both leave done false, and either one ends the test
    // run.
    if (!done)
        qFatal("cannot run %s on %s", qPrintable(sql), qPrintable(path));
}
