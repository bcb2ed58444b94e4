#pragma once
// A button that would show a rewarded advert (declared with the advert controller).

#include "game/common/AdUiController.h"
