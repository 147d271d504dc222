/*
 * Gives a keyword's forms in both Chinese scripts by calling OpenCC through a library loaded at
 * run time. openCC resolves the four functions once per process; ScriptForms opens its two
 * converters on the first keyword that is not ASCII and keeps them until it goes; of converts the
 * keyword's UTF-8 with each and collects the distinct results after the keyword itself. A failure
 * at any step only leaves fewer forms; none is reported.
 */
#include "scriptforms.h"

#include <QFile>
#include <QLibrary>

#include <algorithm>
#include <optional>

#include <opencc/opencc.h>

namespace {

// OpenCC's functions, from the library loaded on the first keyword that needs them.
struct OpenCC
{
    decltype(&opencc_open) open = nullptr;
    decltype(&opencc_convert_utf8) convert = nullptr;
    decltype(&opencc_convert_utf8_free) free = nullptr;
    decltype(&opencc_close) close = nullptr;
};

// Null where the library cannot be loaded: then every keyword has only its own form.
const OpenCC *openCC()
{
    // A function-local static: the library is looked for on the first call only, and a failure is
    // remembered as well.
    static const std::optional<OpenCC> functions = []() -> std::optional<OpenCC> {
        QLibrary library(QStringLiteral(FANGXIA_OPENCC_LIBRARY));
        const OpenCC loaded {
            reinterpret_cast<decltype(&opencc_open)>(library.resolve("opencc_open")),
            reinterpret_cast<decltype(&opencc_convert_utf8)>(
                library.resolve("opencc_convert_utf8")),
            reinterpret_cast<decltype(&opencc_convert_utf8_free)>(
                library.resolve("opencc_convert_utf8_free")),
            reinterpret_cast<decltype(&opencc_close)>(library.resolve("opencc_close"))};
        // All four functions are needed; lacking any one, the library counts as absent.
        if (!loaded.open || !loaded.convert || !loaded.free || !loaded.close)
            return std::nullopt;
        return loaded; // QLibrary leaves the library loaded when it goes
    }();
    return functions ? &*functions : nullptr;
}

// An empty directory passes the bare configuration name for OpenCC to find in its own data;
// otherwise the full path is given. OpenCC reports a failed open as (opencc_t)-1, turned into null
// here.
void *opened(const OpenCC &opencc, const QString &directory, const char *config)
{
    const QByteArray path = directory.isEmpty()
        ? QByteArray(config)
        : QFile::encodeName(directory + u'/' + QLatin1String(config));
    opencc_t converter = opencc.open(path.constData());
    return converter == reinterpret_cast<opencc_t>(-1) ? nullptr : converter;
}

// A null result gives the keyword back unchanged, so at worst it adds no new form.
QString converted(const OpenCC &opencc, void *converter, const QByteArray &utf8)
{
    char *out = opencc.convert(converter, utf8.constData(), std::size_t(utf8.size()));
    if (!out)
        return QString::fromUtf8(utf8);
    const QString text = QString::fromUtf8(out);
    opencc.free(out);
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
    // openCC() is not null here: a converter is only ever set by load() after the library was
    // found.
    for (void *converter : {m_toSimplified, m_toTraditional}) {
        if (converter)
            openCC()->close(converter);
    }
}

void ScriptForms::load() const
{
    if (m_loaded)
        return;
    // Marked loaded before trying, so a failed load is not tried again for each keyword.
    m_loaded = true;
    const OpenCC *opencc = openCC();
    if (!opencc)
        return;
    m_toSimplified = opened(*opencc, m_directory, OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP);
    m_toTraditional = opened(*opencc, m_directory, OPENCC_DEFAULT_CONFIG_SIMP_TO_TRAD);
}

QStringList ScriptForms::of(const QString &keyword) const
{
    QStringList forms {keyword};
    // OpenCC leaves ASCII as it is: such a keyword need not wait for its dictionaries.
    if (isAscii(keyword))
        return forms;
    load();
    const QByteArray utf8 = keyword.toUtf8();
    // Equal forms are dropped: a keyword already in simplified script gives itself back from t2s,
    // and only its traditional form is added.
    for (void *converter : {m_toSimplified, m_toTraditional}) {
        if (!converter)
            continue;
        const QString form = converted(*openCC(), converter, utf8);
        if (!forms.contains(form))
            forms.append(form);
    }
    return forms;
}

const ScriptForms &ScriptForms::installed()
{
    // Built on the first call, with an empty directory.
    static const ScriptForms forms;
    return forms;
}
