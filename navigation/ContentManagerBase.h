#pragma once
// The shared part of the three screen managers: the definition tables that map content types to
// the screens a manager owns, and the open/close protocol that tracks the one active screen.

#include <functional>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "navigation/ContentBase.h"
#include "runtime/log/TavLog.h"
#include "runtime/utils/SerializableDictionary.h"

namespace TavloNavigation {

class ContentManagerBase : public engine::Component {
public:
    class ContentDefinitionDictionary
        : public TavloUtils::SerializableDictionary<std::string, engine::Ref<ContentBase>> {};
    class UiVariationsDictionary
        : public TavloUtils::SerializableDictionary<std::string, ContentDefinitionDictionary> {};

    static constexpr const char* DefaultVariation = "Default";

    ContentManagerBase();

    // Definition tables by variation name, filled in the scene; "Default" is always selected.
    UiVariationsDictionary Variations;

    Models::ContentParamsPtr ActiveParams;
    engine::Ref<ContentBase> ActiveView;

    engine::Event<std::string> Opening;
    engine::Event<std::string> Opened;
    engine::Event<std::string> Closing;
    engine::Event<std::string> Closed;
    engine::Event<std::string> ActiveViewChanged;

    // The definition table of the selected variation.
    ContentDefinitionDictionary& Definitions();

    // The screen of class T, which must appear in the definitions.
    template <typename T>
    T* GetDefinition() {
        auto it = _typeDictionary.find(std::type_index(typeid(T)));
        if (it == _typeDictionary.end()) {
            throw engine::KeyNotFoundError("The given key was not present in the dictionary.");
        }
        return dynamic_cast<T*>(Definitions().At(it->second).Get());
    }

    void AddDefinition(const std::string& contentType, ContentBase* content,
                       const std::string& variation = DefaultVariation);

    // Makes a screen the active one and returns it, or none when it cannot be found.
    virtual ContentBase* Initialize(Models::ContentParamsPtr contentParams);
    virtual void Close();
    // Closes the active screen and runs `onClosed` one fixed step's duration after it has closed.
    void CloseAndDo(std::function<void()> onClosed);

    virtual void ContentOpened();
    virtual void ContentClosed(bool isSuccess);

    bool CompareActiveContentType(const std::string& contentType) const;

    void Start() override;

protected:
    TavloLog::TavLog Log{"ContentManagerBase", TavloLog::DebugLevels::Info};
    std::unordered_map<std::type_index, std::string> _typeDictionary;

private:
    void OnClosedForContinuation(std::string contentType);

    std::function<void()> _doAfterCloseAction;
};

}  // namespace TavloNavigation
