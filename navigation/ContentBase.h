#pragma once
// The base of every screen (panel, popup, overlay): a scene object that is shown when opened and
// hidden when closed. The screen class decides when its opening and closing are finished and
// reports that through OnOpened and OnClosed; managers learn of both only through the events.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/event/Event.h"
#include "navigation/Models/ContentParams.h"

namespace TavloNavigation {

class ContentBase : public engine::Component {
public:
    // The content type under which the screen was last opened.
    std::string ContentType;
    std::function<void(bool)> CloseCallback;
    std::function<void()> OpenCallback;
    // Reported with Closed and CloseCallback; a screen sets it before it closes.
    bool IsSuccess = false;

    engine::Event<> Opened;
    engine::Event<bool> Closed;
    engine::Event<> Opening;

    // The parameters of the current or last open; kept after closing so a screen can restore itself.
    const Models::ContentParamsPtr& Params() const { return _params; }

    virtual void Open(Models::ContentParamsPtr contentParams);
    virtual void Close();
    virtual void OnOpened();
    virtual void OnClosed();

protected:
    void Initialize(Models::ContentParamsPtr contentParams);
    void InternalActivateContent();
    void OnOpening();

private:
    Models::ContentParamsPtr _params;
};

}  // namespace TavloNavigation
