#pragma once
#include "engine/uti/uti_string.h"
#include "frontend/title_chooseportdlg.h"
#include "frontend/title_gamesetupwin.h"
#include "frontend/title_playercontrolsetupwin.h"
#include "gui/gui_fancywindow.h"

class game_playerfile;
class gui_fancylistbox;
class spr_manager;
class spr_sprite;

// The player setup window ("psetup.sre" of the title archive), where a player is made or
// edited: name, team and comment in IDC_PERSONALITY (edited through IDC_TEXT), the skin in
// IDC_SKINS with its thumbnail drawn into IDC_FAVSKIN, the portrait drawn into IDC_PORT and
// changed through the portrait chooser it owns, and the player's rules (IDC_GAMERULES) and
// control sets (IDC_CONTROLS) in the windows it owns for them. What is typed, chosen or rebound
// goes into the record at once; only OK writes the player file.
class title_playersetupwin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\psetup.sre";
    static constexpr const char* skinpattern = "*.skn";
    static constexpr const char* skintree = "skinedit.tmp";
    static constexpr const char* skinnamekey = "General Info\\Skin Name";
    static constexpr const char* thumbnailkey = "General Info\\Skin Thumbnail";
    static constexpr int settingwidth = 70;
    static constexpr int valuewidth = 270;
    static constexpr int skinwidth = 130;
    // Wide enough for "default.skn" in the default font.
    static constexpr int filewidth = 80;
    // Where the window's top edge goes when it is shown.
    static constexpr int shownat = 13;
    // OK with a name of blanks or none: the list would show the player by nothing.
    static constexpr const char* needsname = "A player needs a name: type one in the Name row.";

    enum row : int { ROW_NAME = 0, ROW_TEAM = 1, ROW_COMMENT = 2 };

    title_playersetupwin();
    ~title_playersetupwin() override;

    // Loads the layout and the portrait chooser's, centred on the screen. 0, or the layout's
    // negative result.
    int init() override;
    // Opens the window over the GUI desktop for the record (not owned; it must outlive the
    // open window), modal, with the name ready to edit. 0; -1 without a record or a desktop.
    int show(game_playerfile* record);
    // Both lists from the record; with rebuildskins the skins are listed afresh from the
    // working directory, the one of the window's skin file selected and its thumbnail loaded.
    void fill(bool rebuildskins);
    // The three values and the skin file into the record's profile.
    void storevalues();
    int wm_paint(int x, int y) override;
    int oncommand(gui_window* sender, int code, int data) override;

    // The name a skin file gives itself, or empty when it has none or does not read (such a skin
    // is listed as "(cannot be read)", and choosing it says why in a box).
    static uti_string getskinname(const uti_string& skinfile);
    // The skin's thumbnail into the sprite: 0; -1 the skin or its tree does not read (or the
    // picture it names does not load); -2 the skin names no thumbnail.
    static int loadthumbnail(const uti_string& skinfile, spr_sprite& sprite);

    const uti_string& getskinfile() const { return m_skinfile; }
    spr_sprite* getthumbnail() const { return m_thumbnail; }
    // The skin file the thumbnail was loaded from; empty before the first.
    const uti_string& getthumbnailskin() const { return m_thumbnailskin; }
    game_playerfile* getrecord() const { return m_record; }
    title_chooseportdlg& getchooser() { return m_chooser; }
    title_gamesetupwin& getgamesetup() { return m_gamesetup; }
    title_playercontrolsetupwin& getcontrolsets() { return m_controlsets; }

private:
    // The value's box takes the caret, at its end, and the keys typed.
    void edit(gui_window& text);
    gui_fancylistbox* list(const char* name) const;
    void fillpersonality();
    void fillskins();
    // Loads the skin's thumbnail in place of the shown one; a thumbnail that does not load
    // leaves the old picture.
    void replacethumbnail(const uti_string& skinfile);
    // The sprite stretched into the child's rect, inside its edge, on black.
    void paintinto(const char* child, spr_sprite* sprite, int x, int y);
    void close(bool ok);
    // The sub-window has gone: this window takes the input again.
    void takeback();
    // A chosen row of a skin that does not read: a box says why, and the skin stays as it was.
    void refuseunreadableskin();
    void freethumbnail();

    uti_string m_skinfile;
    spr_sprite* m_thumbnail = nullptr;
    spr_manager* m_thumbnailmanager = nullptr;
    uti_string m_thumbnailskin;
    title_gamesetupwin m_gamesetup;
    title_chooseportdlg m_chooser;
    title_playercontrolsetupwin m_controlsets;
    game_playerfile* m_record = nullptr;
};
