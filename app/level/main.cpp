// nomfare-level: lays out piles of a level file with the organiser's layouts and stores the item
// positions in the file.

#include <iostream>

#include "app/level/LevelTool.h"
#include "engine/log/Log.h"

int main(int argc, char** argv) {
    // The organiser's trace lines are for the game's log; the tool says what it did itself.
    engine::Log::SetTerminalEnabled(false);
    return nomfare::LevelToolMain(argc, argv, std::cout, std::cerr);
}
