// Characters as a reader sees them: the extended grapheme clusters of a
// UTF-16 text (a letter with its combining marks, a surrogate pair, an emoji
// sequence, a Hangul syllable of jamo) and how wide each one is drawn.
// Internal to the platform library (CFString's composed-character ranges,
// the toolbox's text measure); found with libutf8proc.
#pragma once

#include <string>
#include <vector>

namespace zkichars {

// The widths a character is drawn at.
enum Width {
  kNoWidth = 0,  // nothing of its own: a combining mark, a joiner or another
                 // format character standing alone
  kNarrow = 1,   // one advance of the font
  kWide = 2,     // an em: East Asian wide and full-width characters, emoji
};

// The offsets (in UTF-16 units) at which the text's characters begin, in
// order, followed by the text's length: {0} for the empty text. An unpaired
// surrogate is a character of its own.
std::vector<size_t> characterStarts(const std::u16string& text);

// How wide the character text[begin, end) (one of characterStarts) is
// drawn: wide when any of its code points is East Asian wide or full-width
// or an emoji shown as such (with U+FE0F, or a pair of regional
// indicators); of no width when none of its code points has a width; else
// narrow. Control characters count as narrow.
Width characterWidth(const std::u16string& text, size_t begin, size_t end);

}  // namespace zkichars
