// Browser backend of PersistDataFiles: copies the in-memory file system's persistent folder (see
// PersistentFolder.js, which mounts it and loads it before the program starts) to IndexedDB.

#include <emscripten/emscripten.h>

#include "engine/storage/PersistentFiles.h"

namespace {

EM_JS(void, SyncPersistentFolder, (), {
    const state = Module.nomfarePersist || (Module.nomfarePersist = {running : false, again : false});
    if (state.running) {
        state.again = true;
        return;
    }
    state.running = true;
    const done = function(error) {
        if (error)
            console.error("nomfare: saving the data folder to the browser's storage failed: " + error);
        if (state.again) {
            state.again = false;
            FS.syncfs(false, done);
            return;
        }
        state.running = false;
        state.saves = (state.saves || 0) + 1;
    };
    FS.syncfs(false, done);
});

}  // namespace

namespace engine {

void PersistDataFiles() {
    SyncPersistentFolder();
}

}  // namespace engine
