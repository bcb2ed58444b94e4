// Desktop backend of PersistDataFiles: the data folder is an ordinary folder on disk, and what was
// written there (SQLite commits included) needs no further step to outlive the program.

#include "engine/storage/PersistentFiles.h"

namespace engine {

void PersistDataFiles() {}

}  // namespace engine
