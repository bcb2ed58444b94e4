// Desktop backend of the device's vibrations: a desktop computer has no motor to run.

#include "engine/platform/PlatformBackend.h"

namespace engine {

bool VibrateDevice(int) {
    return false;
}

}  // namespace engine
