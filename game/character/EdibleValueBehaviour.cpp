/*
 * Fills the coin table with one range for each kind of food; each range starts where the previous
 * kind's ends, so a later kind never pays less than an earlier one.
 */
#include "game/character/EdibleValueBehaviour.h"

namespace Game::Scripts::Character {

EdibleValueBehaviour::EdibleValueBehaviour()
    : EdibleValueDictionary{
          {EdibleType::Macaron, {1.0f, 2.0f}}, {EdibleType::Sushi, {2.0f, 5.0f}},
          {EdibleType::Cookie, {5.0f, 6.0f}},  {EdibleType::Cupcake, {6.0f, 7.0f}},
          {EdibleType::Donut, {7.0f, 8.0f}},   {EdibleType::Pancake, {8.0f, 9.0f}},
          {EdibleType::HotDog, {9.0f, 10.0f}}, {EdibleType::Pizza, {10.0f, 11.0f}},
          {EdibleType::Taco, {11.0f, 12.0f}},  {EdibleType::Hamburger, {12.0f, 13.0f}},
      } {}

}  // namespace Game::Scripts::Character
