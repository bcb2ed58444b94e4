#pragma once
// Implemented by a panel that animates in, so the popup layer can hold popups until it has finished.

#include "engine/event/Event.h"

namespace TavloNavigation {

class IPanelAnimationsHandler {
public:
    virtual ~IPanelAnimationsHandler() = default;

    // Raised once the panel's opening animations are over (true when they were skipped).
    engine::Event<bool> AllAnimationsFinished;

    virtual bool IsAnimationsFinished() const = 0;
};

}  // namespace TavloNavigation
