#pragma once
#include <functional>
#include <memory>
#include "engine/uti/uti_string.h"

// What a team's skin loading shows while it holds up the frame loop: a bar over so many steps
// with a caption, advanced one step at a time. The title screen's progress window implements
// it; the default shows nothing.
class game_skinprogress {
public:
    virtual ~game_skinprogress() = default;

    virtual void setrange(int, const uti_string&) {}
    virtual void step() {}
};

// Makes the progress shown for one skin loading; it goes when the loading ends.
using game_skinprogressmaker = std::function<std::unique_ptr<game_skinprogress>()>;

// The front end sets its window here; an empty maker puts the quiet default back.
void game_setskinprogressmaker(game_skinprogressmaker maker);
std::unique_ptr<game_skinprogress> game_makeskinprogress();
