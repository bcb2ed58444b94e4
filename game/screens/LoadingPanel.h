#pragma once
// The panel shown while the game starts, until the first level is ready.

#include "navigation/PanelView.h"

namespace Game::Scripts::UI {

class LoadingPanel : public TavloNavigation::PanelView {
public:
    // Opens as a panel; the loading panel never closes as a success.
    void Open(TavloNavigation::Models::PanelParamsPtr panelParams) override;
    using PanelView::Open;
    void Close() override;
};

}  // namespace Game::Scripts::UI
