#pragma once
// The build's own description, as the build pipeline wrote it: the job that made the build and
// the project's version name and code.

#include <string>

namespace Game::Options {

struct JobBuildInformation {
    std::string ItemName;
    std::string BuildNumber;
    std::string BuildParameters;
};

struct ProjectBuildInformation {
    std::string BundleVersion;
    std::string BundleVersionCode;
};

// The records of this build.
const JobBuildInformation& JobInformation();
const ProjectBuildInformation& ProjectInformation();

}  // namespace Game::Options
