// The pictures program started as a process, headless, on game data the authoring tool makes
// for the suite: every picture it lists is drawn and written where its words say, ZOOM
// magnifies pixel for pixel, and wrong words or missing files are told with their exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/mkdata_game.h"
#include "support/png_file.h"
#include "support/temp_folder.h"

namespace {

// A status of -1 matches no exit code that the tests expect, so a command that did not exit
// normally fails whichever case ran it.
struct Result {
    int status = -1;
    std::string out, err;
};

class Pictures : public ::testing::Test {
protected:
    // The game data without music (no picture plays any), shared by the suites that read it.
    void SetUp() override {
        // The folder is empty when the data could not be made. A fatal failure here keeps the test
        // body from running, so the reason is told once and not as a string of failed pictures.
        const mt_test::SharedData& made = mt_test::mkdata_game_without_music();
        ASSERT_FALSE(made.folder.empty()) << made.error;
    }
    static std::string game() { return mt_test::mkdata_game_without_music().folder + "/game"; }

    // Runs the program in the test's folder with the words (a shell's), the game folder named by
    // MT_GAME_DIR unless env says otherwise.
    Result run(const std::string& words, const std::string& env = "") {
        // The shell enters the test's folder first, so relative outputs, out.txt and err.txt all
        // land there. The words go in unquoted for the shell to split, so a case must quote its
        // own spaces, as 'A text of the test' does. The environment assignment stands directly
        // before the program and holds for that one command.
        const std::string cmd = "cd '" + dir() + "' && " + (env.empty() ? "MT_GAME_DIR='" + game() + "'" : env) +
                                " '" MT_BINARY_DIR "/bin/pictures' " + words + " > out.txt 2> err.txt";
        // std::system gives a wait status, not an exit code: an exit with 2 has to be unpacked by
        // WEXITSTATUS. When the command could not be started the value is -1, which WIFEXITED
        // rejects.
        const int st = std::system(cmd.c_str());
        return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, mt_test::readfile(dir() + "/out.txt"),
                mt_test::readfile(dir() + "/err.txt")};
    }
    const std::string& dir() const { return temp_.path(); }

    // GoogleTest builds a new fixture for each test, so the folder starts empty every time. Within
    // one test it is shared by all the runs, and files of an earlier run are still there.
    mt_test::TempFolder temp_{"mt-pictures"};
};

// Counts the distinct pixel values, a cheap measure of whether anything was drawn: a picture of
// one flat colour gives 1.
int colours(const mt_test::RgbPicture& p) {
    std::set<uint32_t> seen;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) seen.insert(p.at(x, y));
    return int(seen.size());
}

// Collects the names that the help lists and the names that the cases draw, and compares the two
// sets at the end. A picture added to the program therefore needs a case here too.
TEST_F(Pictures, EveryPictureItListsIsDrawnWhereItsWordsSay) {
    struct Case {
        const char* picture;
        const char* words; // after the name; the output is relative, to the caller's folder
        std::vector<const char*> files;
        bool named; // the path of the picture goes to standard output
    };
    // A picture may have several cases: game has two, which count once in the set of drawn names.
    const Case cases[] = {
        {"font", "font.png", {"font.png"}, true},
        {"screen", "msgbox.png msgbox.sre IDC_LBL_1='A text of the test'", {"msgbox.png"}, true},
        {"messagebox", "box.png 'The message of the test'", {"box.png"}, true},
        {"styles", "styles.png", {"styles.png"}, true},
        {"controls", "controls.png", {"controls.png"}, true},
        {"lists", "lists.png", {"lists.png"}, true},
        {"skins", "skins.png 2-team default.skn paper.skn", {"skins.png"}, true},
        {"game", "game.png 2 default.skn paper.skn", {"game.png"}, true},
        {"game", "adventure.png adventure paper.skn", {"adventure.png"}, true},
        {"art", "art 1 ball", {"art/sheet-01-dark.png", "art/sheet-01-light.png"}, false},
        {"worlds", "worlds data", {"worlds/sample-map.png", "worlds/sample-levels.png"}, false},
    };
    // A data folder of one world, from the tree's.
    std::filesystem::create_directories(dir() + "/data/worlds");
    // The worlds case names its input as data, relative to the test's folder, so the file has to
    // be in place before the runs.
    std::filesystem::copy_file(MT_SOURCE_DIR "/data/worlds/sample.txt", dir() + "/data/worlds/sample.txt");

    const Result help = run("--help");
    ASSERT_EQ(help.status, 0) << help.err;
    std::set<std::string> listed, drawn;
    std::istringstream lines(help.out);
    // A picture's line is indented by exactly two spaces; deeper lines are passed over as
    // continuations. For "  font OUT.png" the next space is at 6, so 6 - 2 = 4 characters from
    // position 2 give "font". Without a space after the name, substr runs to the end of the line.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  ", 0) == 0 && line[2] != ' ') listed.insert(line.substr(2, line.find(' ', 2) - 2));

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + c.words);
        drawn.insert(c.picture);
        const Result r = run(std::string(c.picture) + " " + c.words);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        for (const char* f : c.files) {
            const mt_test::RgbPicture p = mt_test::readpng(dir() + "/" + f);
            EXPECT_EQ(p.width, 800) << f;
            EXPECT_EQ(p.height, 600) << f;
            // At least 17 different colours are asked for, so a bare background with a few flat
            // shapes does not pass.
            EXPECT_GT(colours(p), 16) << f << " is nearly blank";
        }
        // The program is given a relative path but must print the full one, with a newline and
        // nothing else.
        if (c.named) {
            EXPECT_EQ(r.out, dir() + "/" + c.files[0] + "\n");
        }
    }
    // Equality works both ways: a listed picture without a case fails, and so does a drawn one
    // that the help leaves out.
    EXPECT_EQ(listed, drawn) << help.out;
}

TEST_F(Pictures, ZoomMagnifiesTheTopLeftPixelForPixel) {
    for (const auto& [picture, zoom] : {std::pair{"controls", 3}, std::pair{"lists", 2}}) {
        SCOPED_TRACE(picture);
        // The run without a ZOOM word is the reference for the magnified one. The second turn of
        // the loop overwrites both files.
        ASSERT_EQ(run(std::string(picture) + " plain.png").status, 0);
        ASSERT_EQ(run(std::string(picture) + " zoomed.png " + std::to_string(zoom)).status, 0);
        const mt_test::RgbPicture plain = mt_test::readpng(dir() + "/plain.png");
        const mt_test::RgbPicture zoomed = mt_test::readpng(dir() + "/zoomed.png");
        // The size is settled before the loops below read 800 x 600 pixels by fixed bounds.
        ASSERT_EQ(zoomed.width, 800);
        ASSERT_EQ(zoomed.height, 600);
        int wrong = 0;
        // Integer division maps each block of zoom x zoom pixels to one source pixel. At zoom 3,
        // columns 0 to 2 read plain column 0 and column 799 reads column 266. Differences are
        // counted, so a bad picture gives one failure and not thousands.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) wrong += zoomed.at(x, y) != plain.at(x / zoom, y / zoom);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Pictures, WrongWordsAndMissingFilesAreToldWithTheirExitCodes) {
    struct Case {
        const char* words;
        int status;
        const char* err;
        // Left empty, it makes run() name the suite's own game folder.
        const char* env = "";
    };
    // A plain file stands where the last case wants a folder, so file/worlds cannot be created.
    std::ofstream(dir() + "/file") << "a file, not a folder";
    const std::string good = "MT_GAME_DIR='" + game() + "'";
    // Status 2 goes with words that are wrong in themselves, status 1 with well-formed words whose
    // work fails. The err texts are beginnings, which lets the "cannot write" cases leave the rest
    // of the message open.
    const Case cases[] = {
        {"", 2, "usage: pictures [--game DIR] PICTURE OUT [WORDS ...]\n(pictures --help lists the pictures)\n"},
        {"nope x.png", 2, "pictures: no picture nope\n"},
        {"--colour font x.png", 2, "pictures: no option --colour\n"},
        {"--game", 2, "pictures: no folder after --game\n"},
        {"styles", 2, "usage: pictures [--game DIR] styles OUT.png\n"},
        {"styles x.png more", 2, "usage: pictures [--game DIR] styles OUT.png\n"},
        {"skins x.png 1-team", 2, "usage: pictures [--game DIR] skins OUT.png LAYOUT SKIN [SKIN ...]\n"},
        {"controls x.png 5", 2, "pictures controls: ZOOM is 1 to 4\n"},
        {"lists x.png 2x", 2, "pictures lists: ZOOM is 1 to 4\n"},
        {"art x 0", 2, "pictures art: ZOOM is 1 to 8\n"},
        {"game x.png 5 default.skn", 2, "pictures game: 1 to 4 grids, or adventure\n"},
        {"font x.png", 1, "pictures font: no game folder /no/such/folder\n", "MT_GAME_DIR=/no/such/folder"},
        {"--game /no/such/folder font x.png", 1, "pictures font: no game folder /no/such/folder\n"},
        {"screen x.png nosuch.sre", 1, "pictures screen: title.brx has no window pack nosuch.sre\n"},
        {"screen x.png msgbox.sre NOSUCH=text", 1, "pictures screen: msgbox.sre has no control for NOSUCH=text\n"},
        {"skins x.png 1-team nosuch.skn", 1, "pictures skins: nosuch.skn does not load\n"},
        {"font no/such/folder/x.png", 1, "pictures font: cannot write "},
        {"worlds file/worlds data", 1, "pictures worlds: cannot write "},
    };
    // Worlds to write, that cannot be written.
    std::filesystem::create_directories(dir() + "/data/worlds");
    // With a readable world in place, the worlds case gets as far as writing and fails there, not
    // on its input.
    std::filesystem::copy_file(MT_SOURCE_DIR "/data/worlds/sample.txt", dir() + "/data/worlds/sample.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const Result r = run(c.words, c.env);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Only as many characters as the case gives are compared; a shorter message is not padded
        // and so differs.
        EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err);
        // The cases share one folder, so an x.png left by any of them would show here. The
        // successful run that does write x.png has to stay after this loop.
        EXPECT_FALSE(std::filesystem::exists(dir() + "/x.png"));
    }
    // The option names the game folder over the environment.
    const Result r = run("--game '" + game() + "' font x.png", "MT_GAME_DIR=/no/such/folder");
    // The environment names the folder that gave status 1 in the cases above, so 0 shows that the
    // option won.
    EXPECT_EQ(r.status, 0) << r.err;
}

} // namespace
