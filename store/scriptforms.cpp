#include "scriptforms.h"

#include <QFile>

#include <algorithm>

#include <opencc/opencc.h>

namespace {

void *opened(const QString &directory, const char *config)
{
    const QByteArray path = directory.isEmpty()
        ? QByteArray(config)
        : QFile::encodeName(directory + u'/' + QLatin1String(config));
    opencc_t converter = opencc_open(path.constData());
    return converter == reinterpret_cast<opencc_t>(-1) ? nullptr : converter;
}

QString converted(void *converter, const QByteArray &utf8)
{
    char *out = opencc_convert_utf8(converter, utf8.constData(), std::size_t(utf8.size()));
    if (!out)
        return QString::fromUtf8(utf8);
    const QString text = QString::fromUtf8(out);
    opencc_convert_utf8_free(out);
    return text;
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

ScriptForms::ScriptForms(const QString &directory)
    : m_directory(directory)
{
}

ScriptForms::~ScriptForms()
{
    for (void *converter : {m_toSimplified, m_toTraditional}) {
        if (converter)
            opencc_close(converter);
    }
}

void ScriptForms::load() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_toSimplified = opened(m_directory, OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP);
    m_toTraditional = opened(m_directory, OPENCC_DEFAULT_CONFIG_SIMP_TO_TRAD);
}

QStringList ScriptForms::of(const QString &keyword) const
{
    QStringList forms {keyword};
    // OpenCC leaves ASCII as it is: such a keyword need not wait for its dictionaries.
    if (isAscii(keyword))
        return forms;
    load();
    const QByteArray utf8 = keyword.toUtf8();
    for (void *converter : {m_toSimplified, m_toTraditional}) {
        if (!converter)
            continue;
        const QString form = converted(converter, utf8);
        if (!forms.contains(form))
            forms.append(form);
    }
    return forms;
}

const ScriptForms &ScriptForms::installed()
{
    static const ScriptForms forms;
    return forms;
}
