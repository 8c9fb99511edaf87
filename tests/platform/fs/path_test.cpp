/*
 * Checks the two ways a Windows-style name is turned into one the host can open. native_path is
 * tested as a mapping of text alone, from a table that sets or clears the drive C variable for
 * each row. resolve_path is tested in the scratch folder, where files are written first and then
 * asked for in other spellings, because its answer depends on what is on disk.
 */
#include "platform/fs/path.h"

#include "fs_fixture.h"

namespace {

TEST(NativePath, MapsWindowsNames) {
    struct Case {
        const char* drive_c;
        const char* in;
        const char* out;
    };
    // Without the variable drive C is the working directory, so C:\OPAL.LOG gives OPAL.LOG; with
    // /var/mt it gives /var/mt/OPAL.LOG. A leading backslash also means the root of drive C, while
    // relative names and names that start with / ignore the variable. Any separators that repeat
    // shrink to one, and drive D gives an empty string.
    const Case table[] = {
        {nullptr, "C:\\OPAL.LOG", "OPAL.LOG"},
        {"/var/mt", "C:\\OPAL.LOG", "/var/mt/OPAL.LOG"},
        {"/var/mt/", "c:\\opalinit.log", "/var/mt/opalinit.log"},
        {"/var/mt", "C:OPAL.LOG", "/var/mt/OPAL.LOG"},
        {"/var/mt", "C:\\", "/var/mt"},
        {nullptr, "C:\\", "."},
        {"/var/mt", "\\saves\\P00001.PLR", "/var/mt/saves/P00001.PLR"},
        {"/var/mt", "P00001.PLR", "P00001.PLR"},
        {"/var/mt", "music\\title.mp3", "music/title.mp3"},
        {nullptr, "a\\\\b//c", "a/b/c"},
        {"/var/mt", "/tmp/x\\y", "/tmp/x/y"},
        {nullptr, "..\\up", "../up"},
        {"/var/mt", "D:\\game\\x", ""},
        {nullptr, "", ""},
    };
    for (const Case& c : table) {
        if (c.drive_c)
            setenv("MARBLETIDE_DRIVE_C", c.drive_c, 1);
        else
            unsetenv("MARBLETIDE_DRIVE_C");
        EXPECT_EQ(plat::native_path(c.in), c.out) << c.in << " with drive C " << (c.drive_c ? c.drive_c : "unset");
    }
    unsetenv("MARBLETIDE_DRIVE_C");
}

using ResolvePath = FsTest;

TEST_F(ResolvePath, FindsEveryComponentInAnyCase) {
    put("Saves/Team One/P00001.PLR", "1");
    put("readme.txt", "r");
    struct Case {
        const char* in;
        const char* out;
    };
    const Case table[] = {
        {"saves\\team one\\p00001.plr", "Saves/Team One/P00001.PLR"},
        {"SAVES\\TEAM ONE\\P00001.PLR", "Saves/Team One/P00001.PLR"},
        {"Saves\\Team One\\P00001.PLR", "Saves/Team One/P00001.PLR"},
        {"README.TXT", "readme.txt"},
        // Missing parts stay as written, below the part that was found.
        {"saves\\team one\\P00002.plr", "Saves/Team One/P00002.plr"},
        {"saves\\NEW\\p00001.plr", "Saves/NEW/p00001.plr"},
        {"saves\\", "Saves/"},
        {".\\saves\\..\\README.txt", "./Saves/../readme.txt"},
    };
    for (const Case& c : table) EXPECT_EQ(plat::resolve_path(c.in), c.out) << c.in;

    // Absolute and drive C names are looked up the same way.
    const std::string abs = dir.string();
    EXPECT_EQ(plat::resolve_path(abs + "/SAVES/team ONE/p00001.plr"), abs + "/Saves/Team One/P00001.PLR");
    setenv("MARBLETIDE_DRIVE_C", abs.c_str(), 1);
    EXPECT_EQ(plat::resolve_path("C:\\Readme.Txt"), abs + "/readme.txt");
}

// The three names can exist side by side only on a case-sensitive filesystem. Capitals come first
// in byte order: the second letter of DATA.BIN is A (65) and that of the other two is a (97).
TEST_F(ResolvePath, ExactSpellingWinsThenByteOrder) {
    put("Data.bin", "upper");
    put("data.bin", "lower");
    put("DATA.BIN", "all");
    EXPECT_EQ(plat::resolve_path("data.bin"), "data.bin");
    EXPECT_EQ(plat::resolve_path("Data.bin"), "Data.bin");
    EXPECT_EQ(plat::resolve_path("dAtA.BiN"), "DATA.BIN") << "first in byte order";

    // The same for a folder on the way to a file that is not there yet.
    put("Saves/a", "x");
    put("SAVES/b", "x");
    // Saves exists in just this spelling and wins, although SAVES sorts before it; saves matches
    // neither exactly and falls back to byte order.
    EXPECT_EQ(plat::resolve_path("Saves\\new.plr"), "Saves/new.plr");
    EXPECT_EQ(plat::resolve_path("saves\\new.plr"), "SAVES/new.plr");
}

} // namespace
