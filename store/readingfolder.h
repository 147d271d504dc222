#pragma once

#include <QString>
#include <QtGlobal>

// The private folder in which the reader writes what it read: `fangxia-reading-XXXXXX` in the
// temporary directory, made as mkdtemp makes one (the user's, 0700) and held with an exclusive
// flock() on the folder itself for as long as this object lives, so that the next start's
// clean-up can tell a killed run's folder from a live one's (WorkingCopy removes the former).
class ReadingFolder final
{
public:
    // Throws StoreError, having left nothing behind.
    explicit ReadingFolder(const QString &tempDir);
    ~ReadingFolder();
    Q_DISABLE_COPY_MOVE(ReadingFolder)

    QString path() const { return m_path; }
    // The reader's file inside it.
    QString databaseFile() const;

private:
    QString m_path;
    int m_fd = -1;
};

// What may be in a reading folder: the reader's file and its journal.
inline constexpr const char *kReadingFiles[] = {"collection.sqlite", "collection.sqlite-journal"};
inline constexpr char kReadingPrefix[] = "fangxia-reading-";
