#pragma once

#include <QString>
#include <QStringList>

// A keyword in both Chinese scripts, by OpenCC's conversions to simplified (t2s) and to
// traditional (s2t) characters. OpenCC is loaded and its dictionaries are read on the first
// keyword that needs them; without them (a missing library or data file) every keyword has only
// its own form.
class ScriptForms final
{
    Q_DISABLE_COPY_MOVE(ScriptForms)

public:
    // OpenCC's configurations from directory, or from OpenCC's own data where it is empty.
    explicit ScriptForms(const QString &directory = {});
    ~ScriptForms();

    // The keyword, then its simplified and its traditional forms where they differ from it.
    QStringList of(const QString &keyword) const;

    // OpenCC's own data.
    static const ScriptForms &installed();

private:
    void load() const;

    const QString m_directory;
    mutable bool m_loaded = false;
    mutable void *m_toSimplified = nullptr;
    mutable void *m_toTraditional = nullptr;
};
