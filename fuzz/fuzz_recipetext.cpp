// The detail pane's rewrite against a model that scans the text once per step.
#include "fuzzcheck.h"
#include "recipetext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Leftmost, non-overlapping matches of the text as it stood before this step.
std::u16string replaceAll(
    const std::u16string &text, std::u16string_view from, std::u16string_view to)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, from.size(), from) == 0) {
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::u16string model(const std::u16string &stored)
{
    std::u16string text = replaceAll(stored, u"<br>", u"");
    text = replaceAll(text, u"【", u"\r\n【");
    text = replaceAll(text, u"#", u"");
    return replaceAll(text, u"檀溪书屋", u"\r\n\r\n   檀溪书屋");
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
