#pragma once
// The kinds of food a level holds; the exchange pays for each kind from its own coin range.

#include <string_view>

namespace Game::Scripts::Character {

enum class EdibleType {
    Macaron = 0,
    Sushi = 1,
    Cookie = 2,
    Cupcake = 3,
    Donut = 4,
    Pancake = 5,
    HotDog = 6,
    Pizza = 7,
    Taco = 8,
    Hamburger = 9,
};

inline constexpr int EdibleTypeCount = 10;

constexpr std::string_view EdibleTypeName(EdibleType type) {
    constexpr std::string_view names[] = {"Macaron", "Sushi",  "Cookie", "Cupcake", "Donut",
                                          "Pancake", "HotDog", "Pizza",  "Taco",    "Hamburger"};
    const int index = static_cast<int>(type);
    return index >= 0 && index < EdibleTypeCount ? names[index] : std::string_view{};
}

}  // namespace Game::Scripts::Character
