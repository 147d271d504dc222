#pragma once

#include <QFont>
#include <QString>

// A font for a PDF page whose text layer gives back exactly the characters drawn.
//
// Qt's PDF writer names each glyph's character by asking the font, code point by code point from
// 0 up, which glyph it draws, and keeps the first answer. Where a face draws several code points
// with one glyph, the lowest wins: Noto CJK draws 皮 and the Kangxi radical ⽪ (U+2F6A), or the
// ideographic space and U+2003, alike, so the text copied or searched from the page would be ⽪
// and U+2003. This is the same face with a character map of the text's own characters only,
// registered while the object lives, so that the only answer is the character drawn.
class TextLayerFont final
{
public:
    // font as it draws text; its face for Chinese is the one rebuilt.
    TextLayerFont(const QFont &font, const QString &text);
    ~TextLayerFont();
    Q_DISABLE_COPY_MOVE(TextLayerFont)

    // font with the rebuilt face first; font itself when the face could not be rebuilt.
    const QFont &font() const { return m_font; }

private:
    QFont m_font;
    int m_id = -1;
};
