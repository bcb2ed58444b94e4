// The template game's own test, as small as the game: the ball goes where the finger drags it (in
// simulated time), and the whole game boots headless against the local service, wins its level
// with the scripted finger and quits cleanly, twice on one data folder so the saved stat and the
// player carry over. Exits 0 when every check holds and prints each one that does not.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/testing/TestWorld.h"
#include "gm/service/ServiceDatabase.h"
#include "src/TemplateGame.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

// Drags from the middle of the screen by `drag` pixels and steps simulated frames until the ball
// has rolled two metres (or ten simulated seconds pass); returns how far it went.
glm::vec3 RollWithDrag(glm::vec2 drag) {
    engine::testing::TestWorld world(1.0 / 60.0);
    engine::GameObject* ball = templategame::BuildLevel(world.GetWorld());
    world.Step();
    const glm::vec3 start = ball->GetTransform()->Position();
    engine::Input& input = engine::Input::Current();
    const glm::vec2 centre{270, 480};
    if (drag != glm::vec2(0)) {
        input.PointerDown(1, centre);
        world.Step();
        input.PointerMove(1, centre + drag);
    }
    world.StepUntil([&] { return glm::length(ball->GetTransform()->Position() - start) > 2.0f; }, 600);
    return ball->GetTransform()->Position() - start;
}

void TheBallRollsWhereTheFingerDrags() {
    struct Case {
        const char* name;
        glm::vec2 drag;    // on the screen, y downwards
        glm::vec3 expect;  // in the level, z away from the camera
    };
    const Case cases[] = {
        {"right", {120, 0}, {1, 0, 0}},
        {"left", {-120, 0}, {-1, 0, 0}},
        {"up", {0, -120}, {0, 0, 1}},
        {"down", {0, 120}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        const glm::vec3 moved = RollWithDrag(c.drag);
        Check(glm::length(moved) > 2.0f, std::string("a drag ") + c.name + " rolls the ball");
        Check(glm::dot(moved, c.expect) > 0.9f * glm::length(moved), std::string("the ball rolls ") + c.name);
        Check(std::abs(moved.y) < 0.1f, std::string("the ball stays on the floor rolling ") + c.name);
    }
    Check(glm::length(RollWithDrag({0, 0})) < 0.05f, "without a finger the ball stays put");
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void TheGameBootsHeadlessWinsAndQuitsTwice() {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("template-game-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    templategame::TemplateOptions options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = data;

    // The fan-out hands each win to the analytics SDKs, which journal what they are told on desktop.
    const auto wonEvents = [&data] {
        const std::string journal = ReadText(data / "sdk-journal.jsonl");
        std::size_t count = 0;
        for (std::size_t at = journal.find("TemplateLevelCompleted"); at != std::string::npos;
             at = journal.find("TemplateLevelCompleted", at + 1))
            ++count;
        return count;
    };

    templategame::TemplateRun first;
    Check(templategame::RunTemplateGame(options, &first) == 0, "the first run quits cleanly");
    const std::size_t eventsAfterFirst = wonEvents();
    Check(eventsAfterFirst > 0, "the first win reached the analytics fan-out");
    Check(first.playerId != 0, "the client initialised against the local service");
    Check(first.levelWon, "the scripted finger won the level");
    Check(first.panel == "Hud", "the HUD panel is up through the navigation library");
    Check(first.popupShown, "the level-complete popup opened through the navigation library");
    Check(first.wins == 1, "the first win is saved");

    templategame::TemplateRun second;
    Check(templategame::RunTemplateGame(options, &second) == 0, "the second run quits cleanly");
    Check(second.playerId == first.playerId, "the service knows the device again");
    Check(second.wins == 2, "the saved stat carries over and counts the second win");
    Check(wonEvents() > eventsAfterFirst, "the second win reached the analytics fan-out");

    // What the service stored, read from its database in the data folder.
    gmservice::ServiceDatabase database;
    std::string error;
    Check(database.Open((data / "gm-service.db").string(), error), "the service database opens: " + error);
    bool firstLevel = false;
    bool secondLevel = false;
    if (database.IsOpen()) {
        for (const gmservice::ProgressRecord& step : database.Progress(first.playerId)) {
            firstLevel = firstLevel || (step.stepName == "L001" && step.status == 1 && step.stepCount == 1);
            secondLevel = secondLevel || (step.stepName == "L002" && step.status == 1 && step.stepCount == 1);
        }
    }
    Check(firstLevel, "the first run's level arrived as the progress step L001");
    Check(secondLevel, "the second run's level arrived as the progress step L002");

    std::filesystem::remove_all(data);
}

}  // namespace

int main() {
    TheBallRollsWhereTheFingerDrags();
    TheGameBootsHeadlessWinsAndQuitsTwice();
    if (failures == 0)
        std::printf("template game: every check passed\n");
    return failures == 0 ? 0 : 1;
}
