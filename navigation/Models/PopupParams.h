#pragma once
// Parameters that register or open a popup: where it waits, and whether it may pass the black lists.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "navigation/Models/ContentParams.h"

namespace TavloNavigation::Models {

// Where a registered popup waits: behind everything already waiting, or in front of it.
enum class NavigationType : std::uint8_t {
    Queue = 0,
    Stack = 1,
};

class PopupParams : public ContentParams {
public:
    // `showBackgroundImage` is accepted for callers that pass it; the backdrop follows every popup.
    explicit PopupParams(std::string contentType, NavigationType navigationType = NavigationType::Queue,
                         bool forceShow = false, bool showBackgroundImage = true)
        : ContentParams(std::move(contentType)), ForceShow(forceShow), _navigationType(navigationType) {
        (void)showBackgroundImage;
    }

    // While this entry is at the front of the wait list it passes the black lists.
    bool ForceShow = false;

    NavigationType GetNavigationType() const { return _navigationType; }
    void SetNavigationType(NavigationType type) { _navigationType = type; }

    // Set by the popup manager when the popup opens.
    std::int32_t SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(std::int32_t order) { _sortingOrder = order; }

    // Two parameter objects stand for the same popup when they name the same content type.
    bool Equals(const PopupParams& other) const {
        return this == &other || ContentType() == other.ContentType();
    }
    std::size_t GetHashCode() const { return std::hash<std::string>{}(ContentType()); }

    std::string ToString() const override { return "TavloNavigation.Models.PopupParams"; }

private:
    NavigationType _navigationType;
    std::int32_t _sortingOrder = 0;
};

using PopupParamsPtr = std::shared_ptr<PopupParams>;

}  // namespace TavloNavigation::Models
