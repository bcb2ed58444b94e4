#pragma once
// Parameters that open a panel. Game panels derive their own parameter classes from it.

#include <memory>
#include <string>
#include <utility>

#include "navigation/Models/ContentParams.h"

namespace engine::ui {
class Image;
}

namespace TavloNavigation::Models {

class PanelParams : public ContentParams {
public:
    explicit PanelParams(std::string contentType) : ContentParams(std::move(contentType)) {}

    // Reserved for a transition picture; nothing in the library reads it.
    engine::ui::Image* TransitionImage = nullptr;

    // A member-wise copy: callbacks and references are shared with the original.
    virtual std::shared_ptr<PanelParams> CreateShallowCopy() const {
        return std::make_shared<PanelParams>(*this);
    }

    std::string ToString() const override { return "TavloNavigation.Models.PanelParams"; }
};

using PanelParamsPtr = std::shared_ptr<PanelParams>;

}  // namespace TavloNavigation::Models
