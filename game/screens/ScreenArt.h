#pragma once
// Pictures the screens draw from code: plain and framed panels, the emoji faces of the level-end
// screen. There are no art files; each picture is a small bitmap made once and shared.

#include <cstdint>
#include <memory>

#include "engine/base/Color.h"
#include "engine/ui/UiDrawList.h"

namespace Game::Scripts::UI {

using Sprite = std::shared_ptr<const engine::ui::UiBitmap>;

// A fresh, cleared bitmap of the given size for code to paint into.
std::shared_ptr<engine::ui::UiBitmap> NewBitmap(int width, int height);
// Paints the pixel (x, y) (row 0 at the top) with straight alpha over what is there.
void Plot(engine::ui::UiBitmap& bitmap, int x, int y, const engine::Color& color);
void FillRect(engine::ui::UiBitmap& bitmap, int x0, int y0, int x1, int y1, const engine::Color& color);
void FillCircle(engine::ui::UiBitmap& bitmap, float cx, float cy, float radius, const engine::Color& color);

// A transparent picture with a rounded border of `thickness` pixels, meant to be shown at its
// own size (a row's outline).
Sprite FrameSprite(int width, int height, int thickness, const engine::Color& color);
// A rounded panel filled with `fill` and bordered by `thickness` pixels of `border`, meant to be
// shown at its own size (the player's highlighted row).
Sprite FilledFrameSprite(int width, int height, int radius, int thickness, const engine::Color& fill,
                         const engine::Color& border);
// A vertical blend from `top` to `bottom`, to be stretched over a backdrop.
Sprite VerticalGradientSprite(const engine::Color& top, const engine::Color& bottom);
// The game's mark on the loading screen: the hungry round head with its mouth open.
Sprite LogoFaceSprite();
// The upgrade cards' pictures: a wide open mouth, a lightning bolt for speed, a round belly.
Sprite MouthIconSprite();
Sprite SpeedIconSprite();
Sprite BellyIconSprite();
// The round emoji faces: a smile for a won level, a frown for a lost one.
Sprite VictoryEmojiSprite();
Sprite DefeatEmojiSprite();

}  // namespace Game::Scripts::UI
