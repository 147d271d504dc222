// The detail pane's rewrite against a model that reads the text one character at a time, through
// a chain of filters, one for each change that the pane makes.
#include "fuzzcheck.h"
#include "recipetext.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace {

using Sink = std::function<void(char16_t)>;

// Passes on what it reads, each whole occurrence of a word (the leftmost first, never two that
// overlap) replaced: characters that may still begin one are held until it is decided.
class WordFilter final
{
public:
    WordFilter(std::u16string_view word, std::u16string_view replacement, Sink next)
        : m_word(word)
        , m_replacement(replacement)
        , m_next(std::move(next))
    {
    }

    void put(char16_t c)
    {
        m_held += c;
        while (!m_held.empty() && !m_word.starts_with(m_held)) {
            m_next(m_held.front());
            m_held.erase(0, 1);
        }
        if (m_held == m_word) {
            for (const char16_t r : m_replacement)
                m_next(r);
            m_held.clear();
        }
    }

    void end()
    {
        for (const char16_t c : m_held)
            m_next(c);
        m_held.clear();
    }

private:
    std::u16string_view m_word;
    std::u16string_view m_replacement;
    Sink m_next;
    std::u16string m_held;
};

std::u16string model(const std::u16string &stored)
{
    std::u16string shown;
    WordFilter brand(u"檀溪书屋", u"\r\n\r\n   檀溪书屋", [&](char16_t c) { shown += c; });
    const Sink dropHashes = [&](char16_t c) {
        if (c != u'#')
            brand.put(c);
    };
    const Sink breakBeforeHeadings = [&](char16_t c) {
        if (c == u'【') {
            dropHashes(u'\r');
            dropHashes(u'\n');
        }
        dropHashes(c);
    };
    WordFilter breaks(u"<br>", u"", breakBeforeHeadings);
    for (const char16_t c : stored)
        breaks.put(c);
    breaks.end();
    brand.end();
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString stored = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = formatRecipeText(stored);

    require(!shown.contains(u'#'), "no # is left", shown);
    for (qsizetype at = shown.indexOf(u'【'); at >= 0; at = shown.indexOf(u'【', at + 1))
        require(at >= 2 && shown[at - 2] == u'\r' && shown[at - 1] == u'\n',
            "every 【 starts a line", shown);
    const QString expected = QString::fromStdU16String(model(stored.toStdU16String()));
    require(shown == expected, "equals the model",
        QStringLiteral("input:    %1\nexpected: %2\ngot:      %3").arg(stored, expected, shown));
    return 0;
}
