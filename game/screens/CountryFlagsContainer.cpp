/*
 * Looks up flag sprites by country code and paints the default set in code. BuildDefault runs each
 * flag's painter on its own small bitmap and stores the result under a lowercase key; striped and
 * cross flags share painter factories, while the rest draw their shapes directly. Later fills
 * cover earlier ones, so the order of calls inside a painter is part of the picture. GetFlag falls
 * back to the container's default flag when a code is unknown.
 */
#include "game/screens/CountryFlagsContainer.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "engine/core/Random.h"
#include "engine/log/Log.h"

namespace Game::Scripts::Models::Leaderboards {

using engine::Color;
using Game::Scripts::UI::FillCircle;
using Game::Scripts::UI::FillRect;
using Game::Scripts::UI::NewBitmap;

Sprite CountryFlagsContainer::GetFlag(std::string countryCode) const {
    if (countryCode.empty()) {
        engine::Log::Error("Country Code is NULL or EMPTY!!!");
        // The placeholder goes through the normal lookup as "nan", which the built-in set lacks,
        // so that set answers with its default flag.
        countryCode = "NaN";
    }
    // Keys are stored in lowercase, so "TR" finds "tr". The unsigned char parameter matters
    // because std::tolower is undefined for negative values.
    std::transform(countryCode.begin(), countryCode.end(), countryCode.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    Sprite flag;
    if (_flags.TryGetValue(countryCode, flag))
        return flag;
    return _defaultFlag;
}

std::string CountryFlagsContainer::GetRandomCountryCode() const {
    const std::vector<std::string> keys = _flags.Keys();
    // With no flags there is no index to draw. In the built-in set the draw covers every key,
    // "row" included.
    if (keys.empty())
        return "";
    return keys[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(keys.size())))];
}

namespace {

// Every painter below uses literal coordinates for this 48 by 32 canvas, so changing the size
// means revisiting them.
constexpr int W = 48;
constexpr int H = 32;

using Painter = std::function<void(engine::ui::UiBitmap&)>;

Sprite Paint(const Painter& painter) {
    auto bitmap = NewBitmap(W, H);
    painter(*bitmap);
    return bitmap;
}

Painter Vertical(Color a, Color b, Color c) {
    // The bands are thirds of the 48-pixel width, 16 each.
    return [=](engine::ui::UiBitmap& bm) {
        FillRect(bm, 0, 0, 16, H, a);
        FillRect(bm, 16, 0, 32, H, b);
        FillRect(bm, 32, 0, W, H, c);
    };
}

Painter Horizontal(std::vector<Color> bands) {
    return [bands](engine::ui::UiBitmap& bm) {
        const int n = static_cast<int>(bands.size());
        // Multiplying before dividing makes each band end where the next begins. Three bands on 32
        // rows get the edges 0, 10, 21 and 32, so rounding leaves no gap and the last band reaches
        // the bottom.
        for (int i = 0; i < n; ++i)
            FillRect(bm, 0, i * H / n, W, (i + 1) * H / n, bands[i]);
    };
}

// A cross over a field; the upright sits at `x` (off centre for the northern crosses).
Painter Cross(Color field, Color cross, int x, int width, Color inner = Color{0, 0, 0, 0},
              int innerWidth = 0) {
    return [=](engine::ui::UiBitmap& bm) {
        FillRect(bm, 0, 0, W, H, field);
        // Widths are halved as integers, so they should be even. With x 18 and width 6 the upright
        // spans columns 15 to 21 and the bar rows 13 to 19.
        FillRect(bm, x - width / 2, 0, x + width / 2, H, cross);
        FillRect(bm, 0, H / 2 - width / 2, W, H / 2 + width / 2, cross);
        // The inner cross goes on last to stay visible. For "no", 4 inside 8 leaves 2 pixels of
        // white on either side; the default width of 0 draws none.
        if (innerWidth > 0) {
            FillRect(bm, x - innerWidth / 2, 0, x + innerWidth / 2, H, inner);
            FillRect(bm, 0, H / 2 - innerWidth / 2, W, H / 2 + innerWidth / 2, inner);
        }
    };
}

const Color kRed = Color::FromHex("D52B1E");
const Color kWhite{1, 1, 1, 1};
const Color kBlue = Color::FromHex("0039A6");
const Color kNavy = Color::FromHex("002868");
const Color kGreen = Color::FromHex("009246");
const Color kYellow = Color::FromHex("FFCD00");
const Color kBlack = Color::FromHex("111111");

CountryFlagsContainer BuildDefault() {
    CountryFlagsContainer container;
    auto& flags = container.MutableFlags();
    flags.Set("fr", Paint(Vertical(Color::FromHex("0055A4"), kWhite, Color::FromHex("EF4135"))));
    flags.Set("it", Paint(Vertical(kGreen, kWhite, Color::FromHex("CE2B37"))));
    flags.Set("ie", Paint(Vertical(Color::FromHex("169B62"), kWhite, Color::FromHex("FF883E"))));
    flags.Set("be", Paint(Vertical(kBlack, Color::FromHex("FDDA24"), Color::FromHex("EF3340"))));
    flags.Set("de", Paint(Horizontal({kBlack, Color::FromHex("DD0000"), Color::FromHex("FFCE00")})));
    flags.Set("nl", Paint(Horizontal({Color::FromHex("AE1C28"), kWhite, Color::FromHex("21468B")})));
    flags.Set("ru", Paint(Horizontal({kWhite, kBlue, kRed})));
    flags.Set("at", Paint(Horizontal({Color::FromHex("ED2939"), kWhite, Color::FromHex("ED2939")})));
    flags.Set("pl", Paint(Horizontal({kWhite, Color::FromHex("DC143C")})));
    flags.Set("ua", Paint(Horizontal({Color::FromHex("0057B7"), Color::FromHex("FFD700")})));
    flags.Set("se", Paint(Cross(Color::FromHex("006AA7"), Color::FromHex("FECC00"), 18, 6)));
    flags.Set("dk", Paint(Cross(Color::FromHex("C8102E"), kWhite, 18, 6)));
    flags.Set("fi", Paint(Cross(kWhite, Color::FromHex("002F6C"), 18, 8)));
    flags.Set("no", Paint(Cross(Color::FromHex("BA0C2F"), kWhite, 18, 8, Color::FromHex("00205B"), 4)));
    flags.Set("ch", Paint([](engine::ui::UiBitmap& bm) {
                  FillRect(bm, 0, 0, W, H, kRed);
                  // Two 6 by 18 bars, both centred on (24, 16), form the cross.
                  FillRect(bm, 21, 7, 27, 25, kWhite);
                  FillRect(bm, 15, 13, 33, 19, kWhite);
              }));
    flags.Set("jp", Paint([](engine::ui::UiBitmap& bm) {
                  FillRect(bm, 0, 0, W, H, kWhite);
                  FillCircle(bm, 24, 16, 9.5f, Color::FromHex("BC002D"));
              }));
    flags.Set("br", Paint([](engine::ui::UiBitmap& bm) {
                  FillRect(bm, 0, 0, W, H, kGreen);
                  // Draws the diamond row by row, measuring from each row's middle. At y 15 the
                  // half-width is (1 - 0.5 / 13) * 20, cut to 19, so the row runs from 5 to 43; at
                  // y 3 it is cut to 0 and the row is empty.
                  for (int y = 3; y < H - 3; ++y) {
                      const int half = static_cast<int>((1.0f - std::abs(y + 0.5f - 16) / 13.0f) * 20);
                      FillRect(bm, 24 - half, y, 24 + half, y + 1, kYellow);
                  }
                  FillCircle(bm, 24, 16, 7, Color::FromHex("002776"));
              }));
    flags.Set("us", Paint([](engine::ui::UiBitmap& bm) {
                  // Thirteen stripes on 32 rows come out 2 or 3 pixels high. Even ones are red, so
                  // the flag both starts and ends in red.
                  for (int i = 0; i < 13; ++i)
                      FillRect(bm, 0, i * H / 13, W, (i + 1) * H / 13,
                               i % 2 == 0 ? Color::FromHex("B22234") : kWhite);
                  // Row 17 is also where the seventh stripe ends (7 * 32 / 13), so the blue corner
                  // meets a stripe edge.
                  FillRect(bm, 0, 0, 20, 17, Color::FromHex("3C3B6E"));
                  // Single-pixel stars, 4 pixels apart; the last one starts at (18, 14), still
                  // inside the corner.
                  for (int r = 0; r < 4; ++r)
                      for (int c = 0; c < 5; ++c)
                          FillRect(bm, 2 + c * 4, 2 + r * 4, 3 + c * 4, 3 + r * 4, kWhite);
              }));
    flags.Set("tr", Paint([](engine::ui::UiBitmap& bm) {
                  FillRect(bm, 0, 0, W, H, Color::FromHex("E30A17"));
                  FillCircle(bm, 19, 16, 8, kWhite);
                  // A smaller disc in the field colour, shifted right, cuts the white disc into a
                  // crescent open to the right; it has to be painted after it.
                  FillCircle(bm, 21.5f, 16, 6.5f, Color::FromHex("E30A17"));
                  FillCircle(bm, 30, 16, 2.5f, kWhite);
              }));
    // The player's flag: a white globe on blue, standing for the rest of the world.
    flags.Set("row", Paint([](engine::ui::UiBitmap& bm) {
                  FillRect(bm, 0, 0, W, H, kNavy);
                  FillCircle(bm, 24, 16, 11, kWhite);
                  // Radius 9 inside 11 leaves a 2-pixel white ring, and the two bars then cross
                  // the disc as globe lines.
                  FillCircle(bm, 24, 16, 9, Color::FromHex("2E86DE"));
                  FillRect(bm, 14, 15, 34, 17, kWhite);
                  FillRect(bm, 23, 6, 25, 26, kWhite);
              }));
    // The lighter inner rectangle leaves a 3-pixel grey border.
    container._defaultFlag = Paint([](engine::ui::UiBitmap& bm) {
        FillRect(bm, 0, 0, W, H, Color::FromHex("B0B7C3"));
        FillRect(bm, 3, 3, W - 3, H - 3, Color::FromHex("DDE1E7"));
    });
    return container;
}

}  // namespace

const CountryFlagsContainer& CountryFlagsContainer::Default() {
    // Painted once, on the first call, and shared from then on as a constant object.
    static const CountryFlagsContainer container = BuildDefault();
    return container;
}

}  // namespace Game::Scripts::Models::Leaderboards
