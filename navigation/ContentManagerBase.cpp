/*
 * Holds the screens by variation and content type and tracks the single active one. Initialize
 * finds a screen, makes it active and subscribes to its events; ContentOpened and ContentClosed
 * pass those on as the manager's own events. Close here only raises Closing, and the active state
 * is cleared when the screen reports Closed. CloseAndDo waits for that report before it runs a
 * follow-up action.
 */
#include "navigation/ContentManagerBase.h"

#include <utility>

#include "runtime/coroutine/CoroutineController.h"

namespace TavloNavigation {

using TavloCoroutine::CoroutineController;

ContentManagerBase::ContentManagerBase() {
    // Definitions reads this table with At, so it must exist from the start.
    Variations.Set(DefaultVariation, ContentDefinitionDictionary{});
}

void ContentManagerBase::Start() {
    _typeDictionary.clear();
    for (const auto& [contentType, content] : Definitions()) {
        if (ContentBase* screen = content.Get()) {
            // Dereferencing gives typeid the screen's concrete class. When one class is registered
            // under two content types, emplace keeps the first.
            _typeDictionary.emplace(std::type_index(typeid(*screen)), contentType);
        }
    }
}

ContentManagerBase::ContentDefinitionDictionary& ContentManagerBase::Definitions() {
    if (!Variations.ContainsKey(DefaultVariation)) {
        Log.Error(std::string("Variation ") + DefaultVariation +
                  " definitions does not exist. Fallback to Default.");
    }
    return Variations.At(DefaultVariation);
}

void ContentManagerBase::AddDefinition(const std::string& contentType, ContentBase* content,
                                       const std::string& variation) {
    if (!Variations.ContainsKey(variation)) {
        Log.Warning("Variation " + variation + " does not exist. Adding new.");
        Variations.Set(variation, ContentDefinitionDictionary{});
    }
    auto& table = Variations.At(variation);
    // The first registration wins; a second one for the same type is logged and leaves the table
    // unchanged.
    if (!table.ContainsKey(contentType)) {
        table.Set(contentType, engine::Ref<ContentBase>(content));
    } else {
        Log.Error(contentType + " alreadys EXISTS in definitions!");
    }
}

ContentBase* ContentManagerBase::Initialize(Models::ContentParamsPtr contentParams) {
    if (!contentParams) {
        Log.Error("Content Params could NOT be found!");
        return nullptr;
    }
    auto& definitions = Definitions();
    const std::string contentType = contentParams->ContentType();
    // The second test catches a type that is registered but whose reference no longer leads to a
    // screen.
    if (!definitions.ContainsKey(contentType) || !definitions.At(contentType)) {
        Log.Error("Content Definition could NOT be found!");
        return nullptr;
    }
    ContentBase* view = definitions.At(contentType).Get();
    // Raised while ActiveView still holds its earlier value, so subscribers must rely on the
    // argument. ActiveViewChanged follows once the view and its parameters are both set.
    Opening.Raise(contentType);
    ActiveParams = std::move(contentParams);
    ActiveView = view;
    ActiveViewChanged.Raise(contentType);
    view->Opened.Add(this, &ContentManagerBase::ContentOpened);
    view->Closed.Add(this, &ContentManagerBase::ContentClosed);
    return view;
}

void ContentManagerBase::ContentOpened() {
    ContentBase* view = ActiveView.Get();
    if (!view) {
        Log.Error("ActiveView is NULL!");
        return;
    }
    // One report per opening: Initialize subscribes again the next time.
    view->Opened.Remove(this, &ContentManagerBase::ContentOpened);
    const std::string contentType = ActiveParams ? ActiveParams->ContentType() : view->ContentType;
    Opened.Raise(contentType);
    Log.Info("Content Opened: " + contentType);
}

void ContentManagerBase::ContentClosed(bool isSuccess) {
    (void)isSuccess;  // the result travels with the screen's own event and callback, not the manager's
    ContentBase* view = ActiveView.Get();
    if (!view) {
        Log.Error("ActiveView is NULL!");
        return;
    }
    // Copied out before the parameters are released. The active state is then cleared ahead of
    // Closed, so subscribers find the manager free and may open another screen.
    const std::string contentType = ActiveParams ? ActiveParams->ContentType() : view->ContentType;
    view->Closed.Remove(this, &ContentManagerBase::ContentClosed);
    ActiveView.Reset();
    ActiveParams.reset();
    Closed.Raise(contentType);
}

void ContentManagerBase::Close() {
    if (ActiveView && Closing.HasSubscribers()) {
        Closing.Raise(ActiveParams ? ActiveParams->ContentType() : ActiveView->ContentType);
    }
}

// With nothing active the action runs at once, inside this call; otherwise it waits for Closed. An
// empty action leaves one stored earlier in place.
void ContentManagerBase::CloseAndDo(std::function<void()> onClosed) {
    if (!ActiveView) {
        if (onClosed)
            onClosed();
        return;
    }
    if (onClosed)
        _doAfterCloseAction = std::move(onClosed);
    // Subscribed before Close, in case the screen finishes closing within that call.
    Closed.Add(this, &ContentManagerBase::OnClosedForContinuation);
    Close();
}

void ContentManagerBase::OnClosedForContinuation(std::string contentType) {
    (void)contentType;
    Closed.Remove(this, &ContentManagerBase::OnClosedForContinuation);
    engine::Ref<ContentManagerBase> self(this);
    // Deferred so that the action does not run in the middle of raising Closed. If the manager is
    // gone by then, the action is dropped.
    CoroutineController::DoAfterFixedUpdate([self] {
        ContentManagerBase* manager = self.Get();
        if (!manager || !manager->_doAfterCloseAction)
            return;
        // Taken out and cleared before the call, so the action can itself call CloseAndDo and
        // store a new one.
        auto action = std::move(manager->_doAfterCloseAction);
        manager->_doAfterCloseAction = nullptr;
        action();
    });
}

bool ContentManagerBase::CompareActiveContentType(const std::string& contentType) const {
    if (!ActiveView)
        return false;
    const std::string& active = ActiveParams ? ActiveParams->ContentType() : ActiveView->ContentType;
    return active == contentType;
}

}  // namespace TavloNavigation
