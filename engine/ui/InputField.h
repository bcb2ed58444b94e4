#pragma once
// A one-line typed entry box. A click focuses it; while focused it takes the text typed on the
// keyboard (digits and a leading minus only, for integer fields), Backspace deletes, Return
// submits and Escape restores the text it had when focus came. Focus also ends when a pointer
// goes down elsewhere, which counts as a submit.

#include <string>

#include "engine/event/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType { Standard, IntegerNumber };

    const std::string& GetText() const { return _text; }
    // Replaces the text and raises OnValueChanged when it differs.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    ContentType GetContentType() const { return _contentType; }
    void SetContentType(ContentType type) { _contentType = type; }
    // Longest text accepted, in characters; 0 for no limit.
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit) { _characterLimit = limit < 0 ? 0 : limit; }

    // The label that shows the text (a caret is drawn after it while focused).
    void SetTextComponent(Text* text) { _label = text; }
    Text* TextComponent() const { return _label; }

    bool IsFocused() const { return _focused; }
    void ActivateInputField();
    void DeactivateInputField();

    Event<const std::string&> OnValueChanged;
    // Focus ended by Return or by a press elsewhere (not by Escape).
    Event<const std::string&> OnEndEdit;

    void OnPointerClick(PointerEventData& data) override;
    void Update() override;
    void OnDisable() override;

private:
    void Type(std::string_view utf8);
    void Backspace();
    void EndEdit(bool submit);
    void Refresh();
    std::string _text;
    std::string _textAtFocus;
    ContentType _contentType = ContentType::Standard;
    int _characterLimit = 0;
    Text* _label = nullptr;
    bool _focused = false;
    float _caretClock = 0;
};

}  // namespace engine::ui
