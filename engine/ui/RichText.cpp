/*
 * Converts label markup into a flat list of characters, each stamped with the style in force where
 * it stands. The parser makes one pass over the text, alternating between literal runs and tags;
 * opening tags change a bold counter or push on a colour or link stack, and closing tags undo
 * that. Tags that are unknown or do not fit are sent through the same path as ordinary text.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>

namespace engine::ui {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of non-ASCII text can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view Unquote(std::string_view v) {
    // The length check keeps a lone quote mark from counting as both its own opening and closing
    // quote.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::optional<engine::Color> NamedColor(std::string_view value) {
    // Hex counts only with a leading #; other values go on to the name lookup, which ignores case.
    if (auto hex = engine::Color::TryFromHex(value); hex && !value.empty() && value.front() == '#')
        return hex;
    const std::string name = Lower(value);
    if (name == "white")
        return engine::Color::White();
    if (name == "black")
        return engine::Color::Black();
    if (name == "red")
        return engine::Color(1, 0, 0);
    if (name == "green")
        return engine::Color(0, 1, 0);
    if (name == "blue")
        return engine::Color(0, 0, 1);
    if (name == "yellow")
        return engine::Color(1, 0.92f, 0.016f);
    if (name == "orange")
        return engine::Color(1, 0.5f, 0);
    return std::nullopt;
}

}  // namespace

std::string ParsedRichText::PlainText() const {
    std::string out;
    for (const auto& c : chars)
        AppendUtf8(out, c.codepoint);
    return out;
}

ParsedRichText ParseRichText(std::string_view text, bool richText) {
    ParsedRichText result;
    // Bold needs only a depth, while colours and links need stacks so that a closing tag brings
    // back the outer value: after a blue span inside a red one, text is red again.
    int bold = 0;
    std::vector<engine::Color> colors;
    std::vector<int> links;
    auto emit = [&](std::string_view literal) {
        for (char32_t cp : DecodeUtf8(literal)) {
            RichChar rc;
            rc.codepoint = cp;
            rc.bold = bold > 0;
            if (!colors.empty())
                rc.color = colors.back();
            rc.link = links.empty() ? -1 : links.back();
            result.chars.push_back(rc);
        }
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = richText ? text.find('<', i) : std::string_view::npos;
        if (open == std::string_view::npos) {
            emit(text.substr(i));
            break;
        }
        emit(text.substr(i, open - i));
        // Both brackets are ASCII, so cutting UTF-8 text at them never splits a character.
        const std::size_t close = text.find('>', open + 1);
        if (close == std::string_view::npos) {
            emit(text.substr(open));
            break;
        }
        const std::string_view body = text.substr(open + 1, close - open - 1);
        const std::size_t eq = body.find('=');
        // Without an equals sign eq is npos, and substr then takes the whole body as the name.
        const std::string name = Lower(body.substr(0, eq));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : Unquote(body.substr(eq + 1));
        bool known = true;
        if (name == "b" && eq == std::string_view::npos) {
            ++bold;
        } else if (name == "/b") {
            // A closing tag with nothing open is shown as text, which also keeps the count from
            // going below zero.
            known = bold > 0;
            if (known)
                --bold;
        } else if (name == "color" && eq != std::string_view::npos) {
            const auto color = NamedColor(value);
            known = color.has_value();
            if (known)
                colors.push_back(*color);
        } else if (name == "/color") {
            known = !colors.empty();
            if (known)
                colors.pop_back();
        } else if (name == "link" && eq != std::string_view::npos) {
            // The index is read before the id is appended, so it points at the new entry. Repeated
            // ids get separate entries, which keeps two spans with the same id distinct.
            links.push_back(static_cast<int>(result.links.size()));
            result.links.emplace_back(value);
        } else if (name == "/link") {
            known = !links.empty();
            if (known)
                links.pop_back();
        } else if (name == "br" || name == "br/") {
            emit("\n");
        } else {
            known = false;
        }
        if (!known)
            emit(text.substr(open, close - open + 1));
        i = close + 1;
    }
    return result;
}

}  // namespace engine::ui
