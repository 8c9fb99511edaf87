#pragma once
#include <memory>
#include <string>

#include "tools/lib/archive_writer.h"
#include "tools/mkdata/layout.h"

class fio_archivenames;
class gui_module;
class gui_window;
class spr_font;
class spr_manager;
class vga_manager;
struct MkContext;

// What building and checking screens needs: a headless display, the sprite manager with the
// default font, the window system's module, and a scratch folder for pictures on their way
// into a pack.
class ScreenWorkshop {
public:
    // fontpath: the default font the windows get ("" for none).
    ScreenWorkshop(vga_manager* display, const std::string& fontpath);
    ~ScreenWorkshop();
    ScreenWorkshop(const ScreenWorkshop&) = delete;
    ScreenWorkshop& operator=(const ScreenWorkshop&) = delete;

    spr_manager* sprites() const { return sprites_.get(); }
    const std::string& scratch() const { return scratch_; }

    // The window tree of a layout, every window in the theme's colours; its pictures are drawn
    // into the scratch folder and named (file -> pack entry) in names. Null with a message, also
    // when text would not read on its colours or, with a default font, when a list box's
    // heading does not fit its column or its columns do not fit beside its scroll bar.
    std::unique_ptr<gui_window> build(const Layout& layout, fio_archivenames& names, std::string& error);
    // The pack of a tree: "RES.RC" from the window system's own writer and the pictures.
    bool pack(gui_window& root, fio_archivenames& names, mtools::ArchiveWriter& out, std::string& error);
    // Loads the pack at packpath ("title.brx|msgbox.sre") into a fresh root of the same type,
    // compares it with the tree that was written and saves it again: the bytes must be those
    // of "RES.RC".
    bool verify(const std::string& packpath, gui_window& written, const mtools::Bytes& resrc, std::string& error);

private:
    // The default font, when the workshop has one to measure text with.
    spr_font* defaultfont() const;
    // A fancy window's style from the title styles, checked to keep its frame inside the area.
    bool setstyle(gui_window& w, const LayoutWindow& want, int areaw, int areah, std::string& why);

    std::unique_ptr<spr_manager> sprites_;
    std::unique_ptr<gui_module> module_;
    std::string scratch_;
};

// Whether the default font's ink reads on what the window fills behind its text (a list box's
// selected rows, a text box's field, a plain button's face, a progress bar's bar, a plain
// window's title bar) in both its colour sets, and a text box's caret on its field, at the
// contrast text needs. False with the reason otherwise. The workshop builds no window that
// fails it.
bool screen_readable(gui_window& w, uint32_t caret, std::string& why);

// Every data/screens/*.layout into a pack "NAME.sre" added to the title archive.
struct ScreenPack {
    std::string name;
    std::unique_ptr<gui_window> tree;
    mtools::Bytes resrc;
};
class ScreenBuild {
public:
    explicit ScreenBuild(MkContext& ctx);
    ~ScreenBuild();
    // Adds a pack for each layout to the title archive.
    void add(mtools::ArchiveWriter& title);
    // After the title archive is written: each pack reads back to the same tree and bytes.
    void verify(const std::string& titlepath);

private:
    MkContext& ctx_;
    std::unique_ptr<ScreenWorkshop> shop_;
    std::vector<ScreenPack> packs_;
};
