// Grapheme clusters and character widths of UTF-16 texts, by libutf8proc.
#include "CoreFoundation/ZKICharacters.h"

#include <utf8proc.h>

namespace zkichars {

namespace {

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at i and the number of units it takes; an unpaired
// surrogate stands for U+FFFD, one unit long.
utf8proc_int32_t codePointAt(const std::u16string& t, size_t i, size_t* units) {
  char16_t c = t[i];
  if (isHigh(c) && i + 1 < t.size() && isLow(t[i + 1])) {
    *units = 2;
    return 0x10000 + (((utf8proc_int32_t)c - 0xD800) << 10) + ((utf8proc_int32_t)t[i + 1] - 0xDC00);
  }
  *units = 1;
  return (isHigh(c) || isLow(c)) ? 0xFFFD : (utf8proc_int32_t)c;
}

bool isRegionalIndicator(utf8proc_int32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

}  // namespace

std::vector<size_t> characterStarts(const std::u16string& text) {
  std::vector<size_t> starts;
  utf8proc_int32_t state = 0, previous = -1;
  size_t i = 0;
  while (i < text.size()) {
    size_t units = 1;
    utf8proc_int32_t cp = codePointAt(text, i, &units);
    // An unpaired surrogate is a character of its own, whatever follows.
    bool lone = (isHigh(text[i]) || isLow(text[i])) && units == 1;
    if (previous < 0 || lone || utf8proc_grapheme_break_stateful(previous, cp, &state)) starts.push_back(i);
    previous = lone ? -1 : cp;
    if (lone) state = 0;
    i += units;
  }
  starts.push_back(text.size());
  return starts;
}

Width characterWidth(const std::u16string& text, size_t begin, size_t end) {
  if (end > text.size()) end = text.size();
  Width width = kNoWidth;
  int indicators = 0;
  for (size_t i = begin; i < end;) {
    size_t units = 1;
    utf8proc_int32_t cp = codePointAt(text, i, &units);
    i += units;
    int w = utf8proc_charwidth(cp);
    if (w == 0 && utf8proc_category(cp) == UTF8PROC_CATEGORY_CC) w = 1;
    if (cp == 0xFE0F) w = 2;  // the emoji presentation of what it follows
    if (isRegionalIndicator(cp) && ++indicators == 2) w = 2;  // a flag
    if (w >= 2) return kWide;
    if (w == 1) width = kNarrow;
  }
  return width;
}

}  // namespace zkichars
