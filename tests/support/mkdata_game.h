#pragma once
// The game folder as the authoring tool (bin/mkdata) makes it from data/, without the music
// (it takes most of the tool's time), made once per test pass for every suite that only reads
// it. Its folder holds "game" (the tool's output) and "mkdata.log" (what the tool printed).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "support/shared_data.h"
#include "support/temp_folder.h"

namespace mt_test {

inline const SharedData& mkdata_game_without_music() {
    static const SharedData made = [] {
        const std::string tool = std::string(MT_BINARY_DIR) + "/bin/mkdata";
        const std::string data = std::string(MT_SOURCE_DIR) + "/data";
        return shared_data({"mkdata-nomusic", tool, {data}, "MT_MKDATA_NO_MUSIC=1", [=](const std::string& out) {
                                const std::string log = out + "/mkdata.log";
                                // The tool's own home, so that nothing it keeps lands in the user's.
                                const std::string cmd = private_home_env(out) + "MT_MKDATA_NO_MUSIC=1 '" + tool +
                                                        "' '" + data + "' '" + out + "/game' >'" + log + "' 2>&1";
                                const int status = std::system(cmd.c_str());
                                std::error_code ec;
                                std::filesystem::remove_all(out + "/home", ec);
                                if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::string();
                                std::ifstream in(log);
                                std::stringstream text;
                                text << in.rdbuf();
                                return cmd + " failed (" + std::to_string(status) + "):\n" + text.str();
                            }});
    }();
    return made;
}

} // namespace mt_test
