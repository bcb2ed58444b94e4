#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/nomfare/ConsoleLog.h"
#include "tests/app/RunProgram.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What the console shows of each kind of line, by default and with --verbose.
TEST(ConsoleSinkTest, ShowsWarningsErrorsAndTheGamesLinesAndEverythingWhenVerbose) {
    struct Case {
        engine::LogType type;
        const char* message;
        bool shown;
    };
    const Case cases[] = {
        {engine::LogType::Log, "nomfare: level 1 started", true},
        {engine::LogType::Log, "OpenSize117.66969", false},
        {engine::LogType::Log, "eatenCount: 1,  total: 27, progress: 0.037037037, pr: 0.037037037", false},
        {engine::LogType::Log, "[Attribution] {\"sdk\":\"Attribution\"}", false},
        {engine::LogType::Log, "a line about nomfare: not the game's", false},
        {engine::LogType::Warning, "There is not an active tutorial!", true},
        {engine::LogType::Error, "[Social] Init: failed", true},
        {engine::LogType::Exception, "boom", true},
    };
    for (const bool verbose : {false, true}) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        nomfare::ConsoleSink sink(verbose, out);
        std::string expected;
        for (const Case& c : cases) {
            sink.Write({c.type, c.message});
            if (verbose || c.shown)
                expected += std::string("[") + engine::LogTypeName(c.type) + "] " + c.message + "\n";
        }
        std::rewind(out);
        std::string written;
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), out))
            written += buffer.data();
        std::fclose(out);
        EXPECT_EQ(written, expected) << (verbose ? "verbose" : "default");
    }
}

// The game program as a person starts it from a terminal: headless here, with its own data folder.
class CommandLineTest : public ::testing::Test {
protected:
    struct Run {
        int status = -1;
        std::string console;  // stderr and stdout together
    };
    Run Start(const std::string& arguments) {
        const std::string command = std::string("'") + NOMFARE_GAME + "' --data-dir '" +
                                    folder.Path().string() + "' " + arguments + " 2>&1";
        Run run;
        std::FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return run;
        std::array<char, 4096> buffer{};
        while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
            run.console += buffer.data();
        run.status = pclose(pipe);
        return run;
    }
    engine::testing::TempFolder folder;
};

TEST_F(CommandLineTest, TheConsoleShowsTheGamesLinesAndTheLogFileEverything) {
    // Bounded by the end of the first level, not by a frame count: how many frames pass before
    // the service answers depends on the machine.
    const Run run = Start("--headless --autoplay --levels 1");
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_NE(run.console.find("[log] nomfare: level 1 started"), std::string::npos) << run.console;
    for (const std::string& line : Lines(run.console))
        EXPECT_TRUE(line.rfind("[warning] ", 0) == 0 || line.rfind("[error] ", 0) == 0 ||
                    line.rfind("[log] nomfare: ", 0) == 0)
            << "a trace line on the console: " << line;
    // A fresh default run has nothing wrong to report.
    for (const std::string& line : Lines(run.console))
        EXPECT_NE(line.rfind("[error] ", 0), 0u) << "an error on the console: " << line;
    const std::string file = ReadFile(folder.Path() / nomfare::ConsoleLog::FileName);
    EXPECT_NE(file.find("[log] Begin TRANSITION\n"), std::string::npos) << "trace lines word for word";
    EXPECT_NE(file.find("[log] TotalObjectCount"), std::string::npos);
    EXPECT_NE(file.find("[log] nomfare: level 1 started\n"), std::string::npos);

    // With --verbose the trace is on the console too; the run before keeps its file beside it.
    const Run verbose = Start("--headless --autoplay --levels 1 --verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.console;
    EXPECT_NE(verbose.console.find("[log] Begin TRANSITION\n"), std::string::npos);
    EXPECT_EQ(ReadFile(folder.Path() / nomfare::ConsoleLog::PreviousFileName), file);
}

TEST_F(CommandLineTest, ResetClearsTheSavedProfileWithoutAsking) {
    const Run jumped = Start("--headless --frames 30 --level 5");
    ASSERT_EQ(jumped.status, 0) << jumped.console;
    const Run kept = Start("--headless --frames 30");
    EXPECT_NE(kept.console.find("player level 5"), std::string::npos) << kept.console;
    const Run fresh = Start("--headless --frames 30 --reset");
    ASSERT_EQ(fresh.status, 0) << fresh.console;
    EXPECT_NE(fresh.console.find("nomfare: the saved profile in"), std::string::npos) << fresh.console;
    EXPECT_NE(fresh.console.find("player level 1\n"), std::string::npos) << fresh.console;
    EXPECT_NE(fresh.console.find("upgrades mouth 1 speed 1 capacity 1"), std::string::npos) << fresh.console;
}

// The seed a run plays with is named in its log, whether given or picked by the device, so that
// the run can be played again; one that is not a 32-bit unsigned number is refused.
TEST_F(CommandLineTest, TheLogNamesTheRunsSeedAndAnInvalidSeedIsRefused) {
    const Run seeded = Start("--headless --frames 5 --seed 4294967295");
    ASSERT_EQ(seeded.status, 0) << seeded.console;
    EXPECT_NE(seeded.console.find("[log] nomfare: random seed 4294967295\n"), std::string::npos)
        << seeded.console;
    const Run picked = Start("--headless --frames 5");
    ASSERT_EQ(picked.status, 0) << picked.console;
    EXPECT_NE(picked.console.find("[log] nomfare: random seed "), std::string::npos) << picked.console;
    for (const char* bad : {"-1", "4294967296", "seven"}) {
        const Run refused = Start(std::string("--headless --frames 5 --seed ") + bad);
        EXPECT_NE(refused.status, 0) << bad << "\n" << refused.console;
        EXPECT_EQ(refused.console.find("random seed"), std::string::npos) << bad;
    }
}

TEST_F(CommandLineTest, HelpNamesEveryFlagWithItsDefaultAndWhereSavesLive) {
    const Run help = Start("--help");
    ASSERT_EQ(help.status, 0);
    for (const char* text : {"--headless",
                             "--offscreen",
                             "--autoplay",
                             "--levels",
                             "--frames",
                             "600 offscreen",
                             "--screenshot TEXT",
                             "--screenshot-every INT:NONNEGATIVE=100",
                             "--data-dir TEXT=",
                             "--reset",
                             "--service-url",
                             "--deployment",
                             "--content",
                             "--width INT:INT in [16 - 8192]=540",
                             "--height INT:INT in [16 - 8192]=960",
                             "--level",
                             "--fake-cursor",
                             "--frame-times",
                             "--seed UINT",
                             "--verbose",
                             "--version",
                             "Saves live in the data folder",
                             "nomfare.log"})
        EXPECT_NE(help.console.find(text), std::string::npos) << text << "\n" << help.console;
}

// Every shipped program says which build it is, with the one version of the root project, and
// exits without doing anything else (the service needs no port or database for it, the level
// tool no file).
TEST(ProgramVersionTest, EveryProgramPrintsTheProjectVersionAndExits) {
    struct Program {
        const char* name;
        const char* path;
    };
    const Program programs[] = {{"nomfare", NOMFARE_GAME},
                                {"nomfare-gm-service", NOMFARE_GM_SERVICE_EXE},
                                {"nomfare-level", NOMFARE_LEVEL_TOOL},
                                {"nomfare-demo", NOMFARE_DEMO_EXE}};
    for (const Program& program : programs) {
        const auto run = nomfare::testing::RunProgram(nomfare::testing::Quoted(program.path) + " --version");
        EXPECT_EQ(run.status, 0) << program.name << "\n" << run.output;
        EXPECT_EQ(run.output, std::string(program.name) + " " + NOMFARE_PROJECT_VERSION + "\n")
            << program.name;
    }
}

}  // namespace
