/*
 * Checks where a message box goes and how its text is broken into lines. With the headless
 * backend, or with SDL and no display, the box is written to stderr and the call returns false; an
 * installed hook takes it instead and the call returns true. The layout test shows no box: it runs
 * message_box_layout over a table of texts. Backend, log function and hook stay set after a call,
 * so each test that needs a backend chooses it, and the log function and hook are removed after
 * use.
 */
#include "platform/core/message_box.h"
#include "platform/core/log.h"
#include "platform/core/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(MessageBox, HeadlessWritesTheBoxToStderr) {
    plat::set_backend(plat::Backend::headless);
    ::testing::internal::CaptureStderr();
    bool shown =
        plat::message_box("Kite Foundry Opal Toolbox", "There was an error, 100% sure.", plat::MessageKind::error);
    // A null title or text is written as an empty string, which leaves just the separators in the
    // expected output.
    plat::message_box(nullptr, nullptr, plat::MessageKind::information);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(shown);
    EXPECT_EQ(err, "[error] Kite Foundry Opal Toolbox: There was an error, 100% sure.\n[information] : \n");
}

std::vector<std::string> g_log;
void boxcapture(const char* line) { g_log.push_back(line); }

// Without a display the real backend cannot show a box; the text must still reach the user.
TEST(MessageBox, WithoutADisplayFallsBackToStderr) {
    // Both are cleared because SDL can reach a screen through X11 or through Wayland.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    plat::set_backend(plat::Backend::sdl);
    plat::set_log_function(boxcapture);
    ::testing::internal::CaptureStderr();
    bool shown = plat::message_box("Title", "Error loading configuration file.", plat::MessageKind::error);
    std::string err = ::testing::internal::GetCapturedStderr();
    plat::set_log_function(nullptr);
    plat::set_backend(plat::Backend::headless);
    EXPECT_FALSE(shown);
    EXPECT_NE(err.find("[error] Title: Error loading configuration file.\n"), std::string::npos) << err;
    // Searching backwards from position 0 can match only at the start of the line, so this tests
    // its prefix. It holds for whatever lines were logged and does not require one.
    for (const std::string& line : g_log) EXPECT_EQ(line.rfind("\nplat::message_box: no box could be shown", 0), 0u);
}

TEST(MessageBox, AHookTakesTheBoxInstead) {
    plat::set_backend(plat::Backend::headless);
    std::vector<std::string> got;
    plat::set_message_box_hook([&](const char* title, const char* text, plat::MessageKind kind) {
        got.push_back(std::string(title) + "|" + text + "|" + (kind == plat::MessageKind::error ? "e" : "?"));
    });
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(plat::message_box("T", "text", plat::MessageKind::error));
    // The hook builds a std::string from the title, which a null pointer does not allow, so it
    // must be given empty strings: the entry becomes "||e".
    EXPECT_TRUE(plat::message_box(nullptr, nullptr, plat::MessageKind::error));
    // The hook refers to the local got, so it has to be gone before this test returns.
    plat::set_message_box_hook(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(got, (std::vector<std::string>{"T|text|e", "||e"}));
}

// The system's box draws every line as one line, as wide as it is: a refusal of a single line
// ran off both sides of the screen. Laid out, every line fits a screen of 800 pixels, with the
// box's 12-point font drawing about 7 pixels a character: 80 characters and the margins fit.
TEST(MessageBox, TheTextIsLaidOutInLinesThatFitAScreenOf800Pixels) {
    constexpr size_t widest = 80;
    const std::string folder = "/home/someone/games/marbletide-1.02/build/game";
    const std::string deep = "/home/someone/" + std::string(40, 'd') + "/" + std::string(40, 'e') + "/title.brx";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines; // empty: only the rules below
    };
    // Each text is held to the general rules in the loop; the listed lines pin the exact breaks as
    // well. The 150 letters without a blank are cut at 72, 72 and 6, so the layout keeps well
    // inside the 80 allowed here.
    const Case cases[] = {
        {"the font refusal",
         "There is no font system.fnt in " + folder +
             ", so the game cannot show any text. Start the game with ./play in its source folder: it makes the "
             "data and starts the game where the data is.",
         {}},
        {"the display refusal",
         "There was an error initializing the display driver.  Ensure your display settings and DirectDraw "
         "drivers are OK, then try again,",
         {"There was an error initializing the display driver.  Ensure your display",
          "settings and DirectDraw drivers are OK, then try again,"}},
        {"a short text",
         "FATAL ERROR:  initwindow() fails, aborting.",
         {"FATAL ERROR:  initwindow() fails, aborting."}},
        {"its own lines", "First line.\n\n  Indented line.", {"First line.", "", "  Indented line."}},
        {"a path longer than a line", "It is in " + deep + " now.", {}},
        {"a word longer than a line",
         std::string(150, 'x'),
         {std::string(72, 'x'), std::string(72, 'x'), std::string(6, 'x')}},
        {"letters of two bytes",
         std::string("Caf\xc3\xa9 ") + std::string(100, 'x') + "\xc3\xa9" + std::string(100, 'y'),
         {}},
        {"nothing", "", {""}},
    };
    // Counts UTF-8 characters, not bytes, by passing over continuation bytes, whose top two bits
    // are 10. The two bytes c3 a9 count as one, because a9 & c0 is 80.
    const auto characters = [](const std::string& s) {
        size_t n = 0;
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    };
    // The layout may turn a blank into a line break or put a break inside a long word, so blanks
    // and breaks are left out before the texts are compared.
    const auto inked = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != ' ' && c != '\n') out += c;
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string laid = plat::message_box_layout(c.text);
        std::vector<std::string> lines;
        std::istringstream in(laid);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // getline reports no last line when the text is empty or ends in a line break. Adding it
        // by hand makes "" count as one empty line, as the last case expects.
        if (laid.empty() || laid.back() == '\n') lines.push_back("");
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        }
        for (const std::string& line : lines) {
            EXPECT_LE(characters(line), widest) << line;
            // Broken at a character's edge, never inside one.
            EXPECT_FALSE(!line.empty() && (static_cast<unsigned char>(line[0]) & 0xC0) == 0x80) << line;
            EXPECT_TRUE(line.empty() || line.back() != ' ') << "no blank left at a break: " << line;
        }
        EXPECT_EQ(inked(laid), inked(c.text)) << "every letter, in its order";
    }
    // A path is broken after one of its folders.
    EXPECT_EQ(plat::message_box_layout("It is in " + deep + " now."),
              "It is in\n/home/someone/" + std::string(40, 'd') + "/\n" + std::string(40, 'e') + "/title.brx now.");
    // Lines are filled: a line breaks only where the next word would not fit on it.
    const std::string font = plat::message_box_layout(cases[0].text);
    // The font refusal is split again for a check across neighbouring lines, which the loop above
    // does not make.
    std::vector<std::string> lines;
    std::istringstream in(font);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u) << font;
    // The last line is left out, as nothing follows it.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
        // The line, one blank and the first word of the next line must together exceed the limit.
        // Had they come to exactly message_box_columns, the word would still have fitted and the
        // break would be too early.
        EXPECT_GT(lines[i].size() + 1 + next.size(), size_t(plat::message_box_columns)) << font;
    }
}

} // namespace
