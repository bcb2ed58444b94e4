#pragma once
// Where the game meets its game-management client beyond the objects the scene builds: the
// analytics glue's view of the client with the attribution request connected (the glue refuses to
// send conversion data without it), and the attribution service's level-reached event each time
// the player reaches a new level.

namespace nomfare {

// Before the scene's client objects are created.
void InstallClientWiring();
// Drops what InstallClientWiring connected, so a second run in the process starts clean.
void UninstallClientWiring();

}  // namespace nomfare
