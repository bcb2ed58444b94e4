// Browser backend of the data folder, run before the program starts: a folder mirrored to the
// page's IndexedDB is mounted at /persistent and loaded from it, and the program is told to keep
// its data there (XDG_DATA_HOME, as on desktop). engine/storage/web/PersistentFiles.cpp writes it
// back after every change.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
    FS.mkdir("/persistent");
    FS.mount(IDBFS, {}, "/persistent");
    ENV.XDG_DATA_HOME = "/persistent";
    addRunDependency("nomfare-persistent-folder");
    FS.syncfs(true, function(error) {
        if (error)
            console.error("nomfare: the browser's storage could not be read: " + error);
        removeRunDependency("nomfare-persistent-folder");
    });
});
