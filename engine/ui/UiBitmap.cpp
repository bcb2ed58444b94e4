/*
 * Issues bitmap ids from one process-wide counter and builds the shared white bitmap on first use.
 */
#include <atomic>

#include "engine/ui/UiDrawList.h"

namespace engine::ui {

std::uint64_t UiBitmap::NextId() {
    // Starts at 1, so the default id of 0 stays unissued. Uniqueness needs no ordering between
    // threads.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<const UiBitmap> UiBitmap::White() {
    static const std::shared_ptr<const UiBitmap> white = [] {
        auto bitmap = std::make_shared<UiBitmap>();
        bitmap->id = NextId();
        bitmap->version = 1;
        bitmap->width = 1;
        bitmap->height = 1;
        bitmap->pixels = {255, 255, 255, 255};
        return bitmap;
    }();
    return white;
}

}  // namespace engine::ui
