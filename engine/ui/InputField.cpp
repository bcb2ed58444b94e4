/*
 * Edits a text while its object holds the UI focus. A click takes the focus, Update then feeds
 * each frame's typed text and keys into Type, Backspace and EndEdit, and edits go through SetText,
 * which refreshes the label and raises OnValueChanged on a real change. Every way out passes
 * through EndEdit, which either submits or puts back the text held at focus.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

void InputField::SetText(std::string text) {
    if (text == _text)
        return;
    _text = std::move(text);
    Refresh();
    OnValueChanged.Raise(_text);
}

void InputField::SetTextWithoutNotify(std::string text) {
    _text = std::move(text);
    Refresh();
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || _focused)
        return;
    _focused = true;
    _textAtFocus = _text;
    _caretClock = 0;
    UiSystem::Of(GetWorld()).SetFocused(GetGameObject());
    Refresh();
}

void InputField::DeactivateInputField() {
    EndEdit(true);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::Type(std::string_view utf8) {
    std::string next = _text;
    // The limit counts code points, not bytes; zero or less means no limit.
    std::size_t count = DecodeUtf8(next).size();
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (cp < 0x20 || cp == 0x7F)
            continue;  // control characters never enter the text
        if (_contentType == ContentType::IntegerNumber) {
            const bool digit = cp >= U'0' && cp <= U'9';
            // next starts as the existing text, so a minus is accepted only into an empty field.
            const bool minus = cp == U'-' && next.empty();
            if (!digit && !minus)
                continue;
        }
        if (_characterLimit > 0 && count >= static_cast<std::size_t>(_characterLimit))
            break;
        AppendUtf8(next, cp);
        ++count;
    }
    SetText(std::move(next));
}

void InputField::Backspace() {
    if (_text.empty())
        return;
    std::u32string cps = DecodeUtf8(_text);
    // Removing a whole code point keeps the UTF-8 valid, as one character may take several bytes.
    cps.pop_back();
    std::string next;
    for (char32_t cp : cps)
        AppendUtf8(next, cp);
    SetText(std::move(next));
}

void InputField::EndEdit(bool submit) {
    if (!_focused)
        return;
    // Cleared first, so a handler that ends the edit again returns at once.
    _focused = false;
    UiSystem& ui = UiSystem::Of(GetWorld());
    // Focus may already belong to another element, which must keep it.
    if (ui.Focused() == GetGameObject())
        ui.SetFocused(nullptr);
    if (!submit)
        SetText(_textAtFocus);
    Refresh();
    if (submit)
        OnEndEdit.Raise(_text);
}

void InputField::Update() {
    Selectable::Update();
    if (!_focused)
        return;
    UiSystem& ui = UiSystem::Of(GetWorld());
    if (ui.Focused() != GetGameObject()) {
        EndEdit(true);
        return;
    }
    // Text comes before keys, so Return in the same frame submits what was just typed.
    if (!ui.TextThisFrame().empty())
        Type(ui.TextThisFrame());
    if (ui.KeyDown(UiKey::Backspace))
        Backspace();
    if (ui.KeyDown(UiKey::Escape)) {
        EndEdit(false);
        return;
    }
    if (ui.KeyDown(UiKey::Return)) {
        EndEdit(true);
        return;
    }
    _caretClock += Time::UnscaledDeltaTime();
    Refresh();
}

void InputField::OnDisable() {
    EndEdit(true);
    Selectable::OnDisable();
}

void InputField::Refresh() {
    if (!_label)
        return;
    _label->SetRichText(false);
    // A caret that blinks twice a second while focused.
    const bool caret = _focused && std::fmod(_caretClock, 1.0f) < 0.5f;
    // The caret goes into the label only, not into _text: at clock 1.2 it shows, at 1.7 it does
    // not.
    _label->SetText(caret ? _text + "|" : _text);
}

}  // namespace engine::ui
