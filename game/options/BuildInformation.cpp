/*
 * Copies the generated build constants into two function-local records, each filled on its first
 * call and returned by reference, so later calls share the same object.
 */
#include "game/options/BuildInformation.h"

#include "game/options/GeneratedBuildInformation.h"

namespace Game::Options {

const JobBuildInformation& JobInformation() {
    static const JobBuildInformation info{Generated::ItemName, Generated::BuildNumber,
                                          Generated::BuildParameters};
    return info;
}

const ProjectBuildInformation& ProjectInformation() {
    static const ProjectBuildInformation info{Generated::BundleVersion, Generated::BundleVersionCode};
    return info;
}

}  // namespace Game::Options
