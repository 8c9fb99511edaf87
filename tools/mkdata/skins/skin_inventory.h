#pragma once
#include <string>
#include <vector>

// Every resource path of a skin that the game reads, with what it must hold: the list the
// shipped skins are checked against when they are made.
enum class SkinItem {
    text,      // a text key
    integer,   // an integer key
    sprite,    // a key naming a sprite file
    sound,     // a key naming a WAVE file
    pack,      // a key naming a window style pack
    scrollbar, // a node of scroll-bar parts
    layout,    // a node of window rectangles
};

struct SkinEntry {
    std::string path;
    SkinItem item;
};

const std::vector<SkinEntry>& skin_inventory();
