#pragma once
// Makes what was just written in the data folder survive the program: the platform backend's part
// of storage. On desktop the files are on disk already, so there is nothing to do. In a browser the
// data folder lives in memory on a file system mirrored to the page's IndexedDB, and this starts
// copying the changes there (in the background; a request made while a copy runs is coalesced into
// one more copy after it).

namespace engine {

void PersistDataFiles();

}  // namespace engine
