#pragma once
// Markup of UI labels: `<b>…</b>` for bold, `<color=#RRGGBB>…</color>` (also #RRGGBBAA, quoted
// or not, and a few colour names) and `<link="id">…</link>` for clickable spans, plus `<br>` for a
// line break. Tags nest; a closing tag ends the innermost open tag of its kind. Anything that is
// not a well-formed known tag stays in the text as written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Utf8.h"

namespace engine::ui {

struct RichChar {
    char32_t codepoint = 0;
    bool bold = false;
    std::optional<engine::Color> color;  // none: the label's own colour
    int link = -1;                       // index into ParsedRichText::links, -1 outside links
};

struct ParsedRichText {
    std::vector<RichChar> chars;
    std::vector<std::string> links;  // link ids in order of appearance
    // The visible text without markup, as UTF-8.
    std::string PlainText() const;
};

ParsedRichText ParseRichText(std::string_view text, bool richText = true);

}  // namespace engine::ui
