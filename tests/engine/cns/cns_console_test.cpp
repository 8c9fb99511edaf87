/*
 * Drives the console through its public calls and a headless keyboard, then reads back the text
 * grid, the input line and drawn pixels. Log lines, printed text and typed echo all land in one
 * grid of 25 rows by 60 columns with a shared cursor. A line reaches execute() directly or through
 * Enter in update(), which handles one frame of key input. Typing tests therefore set the key
 * state first and then call update().
 */
#include <string>

#include "cns_fixture.h"
#include "engine/uti/uti_string.h"
#include "tools/lib/sprite_writer.h"

namespace {

// Log lines go to the buffer while no console exists. The constructor replays them into the grid
// and redirects the log, and destruction hands it back to the buffer.
TEST_F(CnsTest, TakesOverTheLogAndReplaysWhatCameBefore) {
    managers();
    uti_loginitbuffer();
    uti_log(1, "\nfirst line");
    // The percent signs arrive as argument text, so the replay must copy them as they are; used as
    // a format, "%d" and "%n" would read arguments that do not exist.
    uti_log(1, "%s", "\n100% sure, %d %s %n");
    std::string before;
    ASSERT_TRUE(uti_getlogbuffer(before));

    console = std::make_unique<cns_console>(sprites.get(), kjm.get());
    EXPECT_EQ(cns_console::get(), console.get());
    // Row 0 is empty because the first logged line opens with a newline, which moves the cursor to
    // row 1 before any text.
    const std::vector<std::string> want = {"",
                                           "first line",
                                           "100% sure, %d %s %n",
                                           "cns_console created!",
                                           "]",
                                           "cns_console::setfont: using vgamanager's textout..."};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(rows()[i], want[i]) << dump();
    EXPECT_FALSE(console->isshown());
    EXPECT_STREQ(console->getinputline().c_str(), "");

    // From now on lines reach the console, not the buffer.
    uti_log(1, "\nafter %d%%", 100);
    EXPECT_EQ(rows()[6], "after 100%");
    std::string now;
    ASSERT_TRUE(uti_getlogbuffer(now));
    // The copy was taken before the console was created, so equality also shows that its own
    // creation messages did not enter the buffer.
    EXPECT_EQ(now, before);

    console.reset();
    EXPECT_EQ(cns_console::get(), nullptr);
    uti_log(1, "\ngone");
    ASSERT_TRUE(uti_getlogbuffer(now));
    // The buffer kept its old contents while the console was alive and goes on from there.
    EXPECT_EQ(now, before + "\ngone");
}

// Printing, the replay and typed echo share these rules.
TEST_F(CnsTest, CharacterRules) {
    start();
    const std::string sixty(60, 'a');
    // Backspace stays within its row: it stops at column 0 and does not erase a prompt there.
    // "ab\nc\r\b" therefore ends on row 2, column 0, with both earlier rows intact.
    struct Case {
        const char* name;
        std::string text;
        std::map<int, std::string> rows; // rows not listed are empty
        int row, col;
    };
    // A filled row moves the cursor at once: 60 characters leave it on row 1, column 0, and a 61st
    // is written there. From row 24 the move scrolls instead, so the full row ends up on 23.
    // Likewise 24 newlines reach the last row, and the 25th pushes "top" off the screen.
    const Case cases[] = {
        {"wrap at 60", sixty + "b", {{0, sixty}, {1, "b"}}, 1, 1},
        {"exactly 60", sixty, {{0, sixty}}, 1, 0},
        {"carriage return is a new line", "ab\rcd", {{0, "ab"}, {1, "cd"}}, 1, 2},
        {"last row", "top" + std::string(24, '\n') + "bottom", {{0, "top"}, {24, "bottom"}}, 24, 6},
        {"scroll", "top" + std::string(25, '\n') + "bottom", {{24, "bottom"}}, 24, 6},
        {"wrap on the last row scrolls", std::string(24, '\n') + sixty + "z", {{23, sixty}, {24, "z"}}, 24, 1},
        {"backspace", "]abc\b", {{0, "]ab"}}, 0, 3},
        {"prompt survives backspaces", "]a\b\b\b\b", {{0, "]"}}, 0, 1},
        {"prompt on a later row", "x\n]\b\b", {{0, "x"}, {1, "]"}}, 1, 1},
        {"backspace in column 0", "ab\nc\r\b", {{0, "ab"}, {1, "c"}}, 2, 0},
        {"backspace at the top left", "\b", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the grid and the cursor, so each case starts from row 0, column 0.
        console->home();
        console->print("%s", c.text.c_str());
        for (int i = 0; i < cns_console::rows; ++i) {
            auto it = c.rows.find(i);
            EXPECT_EQ(rows()[i], it == c.rows.end() ? "" : it->second) << "row " << i << "\n" << dump();
        }
        EXPECT_EQ(console->getcursorrow(), c.row);
        EXPECT_EQ(console->getcursorcolumn(), c.col);
    }

    // Output is cut at 4,096 characters: 68 full rows and 16 more.
    console->home();
    console->print("%s", std::string(5000, 'x').c_str());
    // 68 rows take 4,080 characters, leaving 16. The grid has only 25 rows, so the later wraps
    // scroll and the cursor stays on the last one.
    EXPECT_EQ(console->getcursorrow(), 24);
    EXPECT_EQ(console->getcursorcolumn(), 16);
}

TEST_F(CnsTest, ALongLogScrollsKeepingTheLatestLines) {
    start();
    for (int i = 0; i < 100; ++i) uti_log(1, "\nline %03d", i);
    for (int r = 0; r < cns_console::rows; ++r) {
        char want[32];
        std::snprintf(want, sizeof want, "line %03d", 75 + r);
        EXPECT_EQ(rows()[r], want) << dump();
    }
}

// A command that records how it was called.
struct Probe {
    // Handlers are plain function pointers without an object, so the call is recorded in statics
    // that the test reads after execute() returns.
    static inline int calls = 0;
    static inline uti_string args, arg0, arg1, arg2;
    static inline int value = -1, num1 = 0;
    static inline cns_console* console = nullptr;
    static int handler(cns_command* c) {
        ++calls;
        args = c->arguments;
        arg0 = c->getarg(0);
        arg1 = c->getarg(1);
        arg2 = c->getarg(2);
        num1 = c->getargint(1);
        value = c->value;
        console = c->console;
        // A value different from the 7 of other() tells the test which of the two same-named
        // commands ran.
        return 42;
    }
    static int other(cns_command*) { return 7; }
    static int thrower(cns_command*) { throw uti_string("no such level"); }
};

TEST_F(CnsTest, ExecuteFindsTheFirstCommandNamedByTheFirstWord) {
    start();
    ASSERT_EQ(console->addcommand("probe", &Probe::handler), 0);
    // Lookup ignores case and takes the earliest entry, so "PrObE" gives 42 and this handler is
    // not reached by name.
    ASSERT_EQ(console->addcommand("PROBE", &Probe::other), 0) << "duplicates are allowed";
    // A null handler is accepted here and fails only when run, unlike a null name, which is
    // refused at once.
    ASSERT_EQ(console->addcommand("nohandler", nullptr), 0);
    ASSERT_EQ(console->addcommand("boom", &Probe::thrower), 0);
    EXPECT_EQ(console->addcommand(nullptr, &Probe::other), -1);

    struct Case {
        const char* line;
        int result;
        const char* args;
        const char* arg0;
        const char* arg1;
    };
    // Exactly one blank is dropped after the command name. With "probe  two" the arguments are "
    // two", so word 0 is empty and word 1 is "two".
    for (const Case& c : {Case{"probe one 25", 42, "one 25", "one", "25"}, Case{"PrObE", 42, "", "", ""},
                          Case{"probe  two", 42, " two", "", "two"}, Case{"probe 50% %s", 42, "50% %s", "50%", "%s"}}) {
        SCOPED_TRACE(c.line);
        Probe::calls = 0;
        EXPECT_EQ(console->execute(c.line), c.result);
        EXPECT_EQ(Probe::calls, 1);
        EXPECT_EQ(Probe::args, c.args);
        EXPECT_EQ(Probe::arg0, c.arg0);
        EXPECT_EQ(Probe::arg1, c.arg1);
        EXPECT_EQ(Probe::arg2, "") << "past the last word";
        EXPECT_EQ(Probe::value, 0);
        EXPECT_EQ(Probe::console, console.get());
    }
    // The last case was "probe 50% %s", whose word 1 is "%s"; text that is not a number reads as
    // 0.
    EXPECT_EQ(Probe::num1, 0);
    console->execute("probe x 99999999999");
    EXPECT_EQ(Probe::num1, INT_MAX) << "numbers are clamped, not overflowed";

    struct Failing {
        const char* line;
        const char* text;
    };
    // The message quotes the whole line, not just the unknown word. A leading blank makes the
    // first word empty, so " help" does not find help.
    for (const Failing& f :
         {Failing{"frobnicate 3", "Syntax Error: \"frobnicate 3\""}, Failing{"", "Syntax Error: \"\""},
          Failing{" help", "Syntax Error: \" help\""}, Failing{"nohandler", nullptr},
          Failing{"boom now", "cns_console::execute: \"boom now\" failed: no such level"}}) {
        SCOPED_TRACE(f.line);
        fresh();
        EXPECT_EQ(console->execute(f.line), -1);
        if (f.text) {
            EXPECT_TRUE(onscreen(f.text)) << dump();
        }
    }

    fresh();
    EXPECT_EQ(console->execute("HELP"), 1);
    // Commands are listed in the order they were added, with duplicates and the entry without a
    // handler included. The text is longer than a row, so the match has to run across row ends.
    EXPECT_TRUE(onscreen("Available commands: help, ?, home, quit, exit, q, ver, god, noclip, fly, sprstat, surfstat, "
                         "deletespr, loadspr, echo, drawspr, probe, PROBE, nohandler, boom, "))
        << dump();
    fresh();
    EXPECT_EQ(console->execute("? me"), 1);
    EXPECT_TRUE(onscreen("Available commands: help, ?,"));
}

TEST_F(CnsTest, BuiltinCommandsAndTheirTexts) {
    start();
    struct Case {
        const char* line;
        int result;
        std::vector<const char*> texts;
    };
    // execute() adds no newline of its own, so the echo text follows directly on the prompt: "]50%
    // done %s %n". Both drawspr rows return -1, one for missing arguments and one for an index
    // that has no sprite.
    const Case cases[] = {
        {"ver", 1, {"Console Version 1.21"}},
        {"noclip", 1, {"We donn need no steenking CLIPPING!"}},
        {"fly", 1, {"\"Mooha, Mooha, na stolye, kak vui poseivietiche?\""}},
        {"god", 1, {"\""}},
        {"echo 50% done %s %n", 1, {"]50% done %s %n"}},
        {"sprstat", 1, {"spr_manager::printstatus:", "# of sprites under sprite management: 0"}},
        {"sprstat 0 5", 1, {"# of sprites under sprite management: 0"}},
        {"surfstat", 1, {"vga_manager::printsurfacestats:", "# of surfaces under management: "}},
        {"deletespr", 1, {"]Not implemented yet.", "spr_manager::printstatus:"}},
        {"loadspr", 1, {"]Not implemented yet."}},
        {"drawspr",
         -1,
         {"usage: sprdraw <#> <x1> <y1> <x2> <y2> <frame> <trans> <flags>", "flags: 1 = DRAWMODE_UPPERLEFT",
          "       8 = DRAWMODE_STRETCH", "       4 = DRAWMODE_TILE", "       2 = DRAWMODE_CENTER"}},
        {"drawspr 999 0 0 10 10 0 100 1",
         -1,
         {"drawing frame 0 of sprite #999 at (0,0)->(10,10), trans=100, mode=1...invalid index."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh();
        EXPECT_EQ(console->execute(c.line), c.result);
        for (const char* t : c.texts) EXPECT_TRUE(onscreen(t)) << t << "\n" << dump();
    }

    console->print("\nsomething");
    EXPECT_EQ(console->execute("home"), 1);
    // The prompt is gone as well, since home leaves the grid completely empty.
    EXPECT_EQ(flat(), "");
    EXPECT_EQ(console->getcursorrow(), 0);
    EXPECT_EQ(console->getcursorcolumn(), 0);

    // A record run without its console does nothing.
    for (const auto& c : console->getcommands()) {
        // Only the name is copied, so the record has no console to work on and the handler must
        // notice that before using it.
        cns_command copy;
        copy.name = c->name;
        EXPECT_EQ(c->handler(&copy), -1) << c->name.c_str();
    }
}

// The frame ends the program after the frame; the command itself never ends the process.
TEST_F(CnsTest, QuitCommandsAskTheFrameToQuit) {
    start();
    for (const char* line : {"quit", "EXIT", "q now"}) {
        SCOPED_TRACE(line);
        // The request flag stays set once a command raises it, so it is cleared to make each word
        // prove itself.
        console->setquitrequested(false);
        int result = 0;
        bool exited = false;
        // Catching Exited turns an attempt to end the process into a failed check, and the
        // remaining words are still tried.
        try {
            result = console->execute(line);
        } catch (const Exited&) {
            exited = true;
        }
        EXPECT_FALSE(exited);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(console->isquitrequested());
    }
}

TEST_F(CnsTest, DrawsprDrawsTheSpriteOverABox) {
    start();
    mtools::SpriteWriter w;
    w.add(mtools::SpriteFrame(8, 8, 0x0000F8));
    ASSERT_TRUE(w.save("red.s16"));
    spr_sprite* s = sprites->loadsprite("red.s16", SPR_LOAD_PATH, nullptr);
    ASSERT_NE(s, nullptr);
    display->setactivesurface(&back());
    // A green background makes untouched pixels distinct from the black box, its white border and
    // the red sprite.
    back().solidrect(0, 0, screenw - 1, screenh - 1, 0x00FF00, nullptr);

    fresh();
    EXPECT_EQ(console->execute("drawspr 0 10 20 40 50 0 250 1"), 0);
    EXPECT_TRUE(onscreen("drawing frame 0 of sprite #0 at (10,20)->(40,50), trans=250, mode=1...done.")) << dump();
    // The 250 given on the command line is limited to 100 on the sprite, although the message
    // repeats the number as typed.
    EXPECT_EQ(s->gettransparency(), 100);
    EXPECT_EQ(s->getdrawmode(), 1);
    EXPECT_EQ(s->getrect().right, 40);
    // The sprite is 8 x 8 and starts at (10,20), so it covers x 10 to 17 and y 20 to 27. The point
    // (30,40) lies beyond it but within the box, whose border includes the corner (40,50).
    EXPECT_EQ(px(12, 22), raw(0x0000F8)) << "the sprite";
    EXPECT_EQ(px(30, 40), raw(0)) << "inside the box";
    EXPECT_EQ(px(40, 50), raw(0xFFFFFF)) << "the box's border";
    EXPECT_EQ(px(41, 51), raw(0x00FF00)) << "outside";
    // One sprite is loaded, at index 0, so index 1 is already out of range.
    EXPECT_EQ(console->execute("drawspr 1 10 20 40 50 0 100 1"), -1);
}

// Keys typed on the headless keyboard, one frame each.
TEST_F(CnsTest, TypingEditsTheInputLineAndEnterRunsIt) {
    start();
    fresh();
    type("echo Hi 50%!");
    EXPECT_STREQ(console->getinputline().c_str(), "echo Hi 50%!");
    EXPECT_EQ(rows()[0], "]echo Hi 50%!");
    type("\n");
    // Enter leaves the typed row as it was, moves to the next one for the command's output, and
    // then a new prompt follows.
    EXPECT_EQ(rows()[0], "]echo Hi 50%!");
    EXPECT_EQ(rows()[1], "Hi 50%!");
    EXPECT_EQ(rows()[2], "]");
    EXPECT_STREQ(console->getinputline().c_str(), "");

    // Backspace removes the last character and its echo; on an empty line it does nothing.
    fresh();
    type("ab`");
    EXPECT_STREQ(console->getinputline().c_str(), "ab") << "the console key is not typed";
    type("\b");
    EXPECT_STREQ(console->getinputline().c_str(), "a");
    EXPECT_EQ(rows()[0], "]a");
    // One character is left, so the second and third backspaces find an empty line and must not
    // remove the prompt.
    type("\b\b\b");
    EXPECT_STREQ(console->getinputline().c_str(), "");
    EXPECT_EQ(rows()[0], "]");
    EXPECT_EQ(console->getcursorcolumn(), 1);

    // The line holds 255 characters; more are neither kept nor shown.
    fresh();
    type(std::string(260, 'x'));
    EXPECT_EQ(console->getinputline().getlength(), 255);
    // With the prompt that is 256 characters: four full rows of 60 and 16 on the fifth, joined
    // again by flat().
    EXPECT_EQ(flat(), "]" + std::string(255, 'x'));

    // A key held over several frames types once.
    type("\n");
    fresh();
    src().set_key(keyfor('k').first, true);
    for (int i = 0; i < 5; ++i) console->update();
    // The release needs an update of its own, so that the console sees the key go up.
    src().set_key(keyfor('k').first, false);
    console->update();
    EXPECT_STREQ(console->getinputline().c_str(), "k");

    // The old console goes first because a plain assignment would construct the new one while the
    // old one still exists.
    console.reset();
    console = std::make_unique<cns_console>(sprites.get(), nullptr);
    EXPECT_EQ(console->update(), -1) << "no input manager";
}

// The console key opens a hidden console; it closes on the release after a second press.
TEST_F(CnsTest, ConsoleKeyOpensAndCloses) {
    start();
    const int k = cns_console::consolekey;
    EXPECT_FALSE(console->checkopen());
    struct Step {
        bool down;
        bool shown;
    };
    src().set_key(k, true);
    // checkopen() is tested against the key state as last refreshed, so the refresh is done by
    // hand here; the update() calls below need none.
    kjm->refreshkeys();
    ASSERT_TRUE(console->checkopen());
    // Held from the opening press, released, pressed again, released: closed.
    for (const Step& s : {Step{true, true}, Step{true, true}, Step{false, true}, Step{false, true}, Step{true, true},
                          Step{true, true}, Step{false, false}}) {
        // The first two steps still belong to the opening press and do not count. After the
        // release, the press in steps five and six prepares the close, and the release in step
        // seven hides the console.
        src().set_key(k, s.down);
        console->update();
        EXPECT_EQ(console->isshown(), s.shown);
    }
    EXPECT_STREQ(console->getinputline().c_str(), "");

    // Opened and closed again with the same rules.
    src().set_key(k, true);
    // The second round shows that the earlier close leaves nothing behind: if it did, the first
    // release would hide the console at once.
    kjm->refreshkeys();
    ASSERT_TRUE(console->checkopen());
    for (const Step& s : {Step{false, true}, Step{false, true}, Step{true, true}, Step{false, false}}) {
        src().set_key(k, s.down);
        console->update();
        EXPECT_EQ(console->isshown(), s.shown);
    }
}

TEST_F(CnsTest, SetFontCentresTheTextArea) {
    start();
    // The display's own text: 6 x 5 cells for centring.
    EXPECT_EQ(console->getdrawfont(), nullptr);
    // The text area is 60 columns by 25 rows, and half of the space left over on each axis becomes
    // the origin.
    EXPECT_EQ(console->getoriginx(), (screenw - 6 * 60) / 2);
    EXPECT_EQ(console->getoriginy(), (screenh - 5 * 25) / 2);
}

} // namespace
