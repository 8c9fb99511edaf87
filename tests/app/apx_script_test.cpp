// Reading scripts: every command's forms, and what is wrong with a bad line.
#include <gtest/gtest.h>

#include "app/apx_script.h"

namespace {

// Parses a single line as a script named "s" in folder "/dir" and returns its command. When
// nothing was parsed it returns a default command, so the caller's checks fail instead of indexing
// an empty list.
apx_scriptcommand one(const std::string& line) {
    apx_script s;
    std::string errors;
    EXPECT_TRUE(s.parse(line + "\n", "s", "/dir", errors)) << line << ": " << errors;
    EXPECT_EQ(s.commands().size(), 1u) << line;
    return s.commands().empty() ? apx_scriptcommand{} : s.commands()[0];
}

TEST(Script, EachCommandReadsItsArguments) {
    struct Case {
        const char* line;
        apx_scriptop op;
        int count, x, y;
        const char* text;
    };
    // The meaning of count depends on the command: frames for wait, a key code for key, a button
    // for mouse, pictures for record, seconds for waitfile and waitlog. Command words and key
    // names match in either case. The type command drops just the one blank after its name and
    // keeps the rest, trailing blanks included, while waitlog trims both ends but keeps inner
    // blanks. Relative file names are put under "/dir"; absolute ones stay as they are.
    const Case cases[] = {
        {"wait 5", apx_scriptop::wait, 5, 0, 0, ""},
        {"  WAIT\t12  ", apx_scriptop::wait, 12, 0, 0, ""},
        {"key down Escape (ESC)", apx_scriptop::keydown, 1, 0, 0, ""},
        {"key up left shift", apx_scriptop::keyup, 42, 0, 0, ""},
        {"Key Press  enter ", apx_scriptop::keypress, 28, 0, 0, ""},
        {"key press Numeric Pad 7", apx_scriptop::keypress, 71, 0, 0, ""},
        {"type Hello, World!", apx_scriptop::type, 0, 0, 0, "Hello, World!"},
        {"type   two  blanks ", apx_scriptop::type, 0, 0, 0, "  two  blanks "},
        {"mouse move 799 599", apx_scriptop::mousemove, 0, 799, 599, ""},
        {"mouse down", apx_scriptop::mousedown, apx_button_left, 0, 0, ""},
        {"mouse up right", apx_scriptop::mouseup, apx_button_right, 0, 0, ""},
        {"mouse click 10 20", apx_scriptop::mouseclick, apx_button_left, 10, 20, ""},
        {"mouse click 0 0 middle", apx_scriptop::mouseclick, apx_button_middle, 0, 0, ""},
        {"screenshot title screen.png", apx_scriptop::screenshot, 0, 0, 0, "/dir/title screen.png"},
        {"screenshot /abs/shot.png", apx_scriptop::screenshot, 0, 0, 0, "/abs/shot.png"},
        {"mark ready", apx_scriptop::mark, 0, 0, 0, "/dir/ready"},
        {"record 40 fade in.png", apx_scriptop::record, 40, 0, 0, "/dir/fade in.png"},
        {"settle 10", apx_scriptop::settle, 10, 0, 0, ""},
        {"focus lose", apx_scriptop::focuslose, 0, 0, 0, ""},
        {"Focus GAIN", apx_scriptop::focusgain, 0, 0, 0, ""},
        {"waitfile other/ready", apx_scriptop::waitfile, 60, 0, 0, "/dir/other/ready"},
        {"waitfile a b within 5", apx_scriptop::waitfile, 5, 0, 0, "/dir/a b"},
        {"waitlog Computer \"B\" joined! within 9", apx_scriptop::waitlog, 9, 0, 0, "Computer \"B\" joined!"},
        {"waitlog  a  text ", apx_scriptop::waitlog, 60, 0, 0, "a  text"},
        {"framerate 240", apx_scriptop::framerate, 240, 0, 0, ""},
        {"FrameRate 10", apx_scriptop::framerate, 10, 0, 0, ""},
        {"framerate 1000", apx_scriptop::framerate, 1000, 0, 0, ""},
        {"quit", apx_scriptop::quit, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        apx_scriptcommand got = one(c.line);
        EXPECT_EQ(int(got.op), int(c.op));
        EXPECT_EQ(got.count, c.count);
        EXPECT_EQ(got.x, c.x);
        EXPECT_EQ(got.y, c.y);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.line, 1);
    }
    // Without a second number the limit is 600 frames, or the frames to settle if that is more: 10
    // gives 600, 900 gives 900. A limit that is given is used as it stands, as with 40.
    EXPECT_EQ(one("settle 10").limit, 600);
    EXPECT_EQ(one("settle 10 40").limit, 40);
    EXPECT_EQ(one("settle 900").limit, 900);
    // For waitlog, limit is how many times the text must occur, 1 unless "times" says otherwise,
    // while count stays the seconds to wait.
    EXPECT_EQ(one("waitlog a text").limit, 1);
    const apx_scriptcommand again = one("waitlog a text times 2 within 9");
    EXPECT_EQ(again.text, "a text");
    EXPECT_EQ(again.limit, 2);
    EXPECT_EQ(again.count, 9);
    EXPECT_EQ(one("waitlog a text times 3").limit, 3);
    // Only waitlog understands "times"; for waitfile the words remain part of the name.
    EXPECT_EQ(one("waitfile a times 3").text, "/dir/a times 3") << "a file name as it stands";
}

TEST(Script, CommentsAndBlankLinesAreSkippedAndLinesKeepTheirNumbers) {
    apx_script s;
    std::string errors;
    ASSERT_TRUE(s.parse("# a script\n\n   \nwait 1\r\n  # indented comment\n"
                        "key press Up Arrow   # a comment after a command\n"
                        "type not # a comment\nquit",
                        "s", ".", errors))
        << errors;
    ASSERT_EQ(s.commands().size(), 4u) << errors;
    EXPECT_EQ(s.commands()[0].line, 4);
    EXPECT_EQ(s.commands()[1].line, 6);
    // 200 is the code of Up Arrow: the comment and the blanks before it must be gone before the
    // key name is looked up.
    EXPECT_EQ(s.commands()[1].count, 200);
    // The text of type runs to the end of the line, so a # in it is typed rather than starting a
    // comment.
    EXPECT_EQ(s.commands()[2].text, "not # a comment");
    EXPECT_FALSE(s.parse("quit#x\n", "s", ".", errors)) << "a comment starts a word";
}

TEST(Script, EveryBadLineIsReportedWithItsNumber) {
    const std::string text = "wait 1\n"
                             "jump 3\n"
                             "wait\n"
                             "wait 0\n"
                             "wait 2 3\n"
                             "key hold A\n"
                             "key down Esc\n"
                             "type\n"
                             "type caf\xC3\xA9\n"
                             "mouse move 10\n"
                             "mouse move -1 5\n"
                             "mouse click 1 2 thumb\n"
                             "mouse wiggle\n"
                             "screenshot\n"
                             "record 0 x.png\n"
                             "record 5\n"
                             "settle 10 5\n"
                             "waitfile x within 0\n"
                             "waitlog x times 0\n"
                             "focus\n"
                             "focus lose now\n"
                             "framerate 9\n"
                             "framerate 1001\n"
                             "framerate 60 fps\n"
                             "quit now\n"
                             "quit\n"
                             "wait 1\n";
    apx_script s;
    std::string errors;
    // Parsing goes on after a bad line and gathers all the messages, yet returns false in the end.
    EXPECT_FALSE(s.parse(text, "run.txt", ".", errors));
    const std::string want =
        "run.txt:2: unknown command \"jump\"\n"
        "run.txt:3: wait needs a number of frames from 1 to 10000000\n"
        "run.txt:4: wait needs a number of frames from 1 to 10000000\n"
        "run.txt:5: wait takes one number\n"
        "run.txt:6: key needs down, up or press\n"
        "run.txt:7: unknown key \"Esc\" (the engine's key names: \"Escape (ESC)\", \"A\", \"Enter\", ...)\n"
        "run.txt:8: type needs text\n"
        "run.txt:9: cannot type the character 195\n"
        "run.txt:10: a position is two numbers from 0 to 16383 (X Y in screen pixels)\n"
        "run.txt:11: a position is two numbers from 0 to 16383 (X Y in screen pixels)\n"
        "run.txt:12: the button is left, right or middle\n"
        "run.txt:13: mouse needs move, down, up or click\n"
        "run.txt:14: screenshot needs a file name\n"
        "run.txt:15: record needs a number of pictures from 1 to 1000\n"
        "run.txt:16: record needs a file name\n"
        "run.txt:17: settle's limit is a number of frames, at least the frames to settle\n"
        "run.txt:18: within needs a number of seconds from 1 to 86400\n"
        "run.txt:19: times needs a number from 1 to 1000\n"
        "run.txt:20: focus needs lose or gain\n"
        "run.txt:21: focus takes lose or gain only\n"
        "run.txt:22: framerate needs a number of frames a second from 10 to 1000\n"
        "run.txt:23: framerate needs a number of frames a second from 10 to 1000\n"
        "run.txt:24: framerate needs a number of frames a second from 10 to 1000\n"
        "run.txt:25: quit takes nothing\n"
        "run.txt:27: nothing may follow quit\n";
    // Comparing the whole string pins the wording and the order, and also that no good line adds a
    // message.
    EXPECT_EQ(errors, want);
}

TEST(Script, AMissingFileIsAnError) {
    apx_script s;
    std::string errors;
    EXPECT_FALSE(s.load("/nonexistent/folder/script.txt", errors));
    // With no line to point at, the message starts with the path alone.
    EXPECT_EQ(errors, "/nonexistent/folder/script.txt: the script cannot be read (it does not exist)\n");
}

TEST(Script, TypingFindsTheKeyAndTheShift) {
    struct Case {
        char c;
        int code;
        bool shifted;
    };
    // A key has one code for both of its characters, and only the shift tells them apart: 'a' and
    // 'A' are both 30, '/' and '?' both 53.
    for (Case c : {Case{'a', 30, false},
                   {'A', 30, true},
                   {'1', 2, false},
                   {'!', 2, true},
                   {' ', 57, false},
                   {'/', 53, false},
                   {'?', 53, true},
                   {'~', 41, true},
                   {'|', 43, true}}) {
        // Reset for each case, so that a code left by the case before cannot pass for this one's.
        int code = 0;
        bool shifted = false;
        EXPECT_TRUE(apx_script::keyfor(c.c, code, shifted)) << c.c;
        EXPECT_EQ(code, c.code) << c.c;
        EXPECT_EQ(shifted, c.shifted) << c.c;
    }
    int code;
    bool shifted;
    // Control characters, 0x7F and bytes beyond ASCII have no key. Where char is signed, 0xE9 is a
    // negative value, so the refusal has to hold below the printable range as well as above it.
    // Only the return value is read here, which is why code and shifted need no starting value.
    for (char c : {'\t', '\n', '\b', char(0x7F), char(0xE9)}) EXPECT_FALSE(apx_script::keyfor(c, code, shifted));
}

} // namespace
