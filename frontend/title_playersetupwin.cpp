/*
 * Edits a player's record in memory and writes it to its file on OK. show() takes the record and
 * fills the lists; after that oncommand() directs the work: a chosen personality row goes into the
 * text box, typing there flows back through the row into the profile, and a chosen skin row
 * becomes m_skinfile, from which the thumbnail follows. Three child windows change other parts of
 * the record and hand control back with GUI_CMD_CHILDFINISHED. close() checks the name, saves, and
 * has the title screen rebuild its list.
 */
#include "frontend/title_playersetupwin.h"

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_reskey.h"
#include "engine/fio/fio_resnode.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/spr/spr_spriteframe.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/game_playerfile.h"
#include "frontend/title_desktop.h"
#include "frontend/title_dialogs.h"
#include "game/game_team.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_listbox_item.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"
#include "platform/fs/scan.h"

namespace {

const char* const personalityname = "IDC_PERSONALITY";
const char* const textname = "IDC_TEXT";
const char* const skinsname = "IDC_SKINS";
const char* const thumbnailname = "IDC_FAVSKIN";
const char* const portraitname = "IDC_PORT";

bool playersetupwinnamed(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

// What a skin's row shows when the skin does not read.
const char* const unreadableskin = "(cannot be read)";
// The user data of such a row.
constexpr int unreadablerow = 1;

// The value of a key of the skin's tree: 0; -1 the skin or its tree does not read (why says
// why, when given); -2 no key.
int readskinkey(const uti_string& skinfile, const char* path, uti_string& value, fio_file& skin,
                uti_string* why = nullptr) {
    // The tree is needed for this call alone, but the skin file belongs to the caller, so
    // loadthumbnail() can still load the picture through it afterwards.
    fio_resnode root;
    if (game_team::readskin(skinfile, skin, root, why) < 0) return -1;
    fio_resitem* item = root.findpath(path);
    // A node at that path holds no value, so it counts as a missing key; the test has to come
    // before the cast, which checks nothing.
    auto* key = item && !item->isnode() ? static_cast<fio_reskey*>(item) : nullptr;
    if (!key) return -2;
    value = key->getvalue();
    return 0;
}

} // namespace

title_playersetupwin::title_playersetupwin() = default;

title_playersetupwin::~title_playersetupwin() { freethumbnail(); }

void title_playersetupwin::freethumbnail() {
    if (m_thumbnail && m_thumbnailmanager) m_thumbnailmanager->deletesprite(m_thumbnail);
    m_thumbnail = nullptr;
    m_thumbnailskin = uti_string();
}

int title_playersetupwin::init() {
    gui_fancywindow::init();
    const int rc = title_loaddialog(*this, windowfile, "title_playersetupwin");
    if (rc < 0) return rc;
    m_gamesetup.init();
    m_controlsets.init();
    m_chooser.init();
    m_chooser.loadlayout();
    // The chooser's OK and Cancel hand the input back here.
    m_chooser.setonclose([this](bool) { oncommand(&m_chooser, GUI_CMD_CHILDFINISHED, 0); });
    // The values change as they are typed, so their cells are drawn afresh each time.
    if (gui_fancylistbox* personality = list(personalityname)) personality->setcachecells(false);
    fill(false);
    return 0;
}

gui_fancylistbox* title_playersetupwin::list(const char* name) const {
    return dynamic_cast<gui_fancylistbox*>(getchild(name));
}

int title_playersetupwin::show(game_playerfile* record) {
    gui_manager* gui = gui_manager::get();
    if (!record || !gui || !gui->getdesktop()) return -1;
    m_record = record;
    m_skinfile = record->getprofile().skinfile;
    if (gui_fancylistbox* skins = list(skinsname)) {
        // fillskins() takes the selected row's file as the chosen skin, so a row left selected
        // from the last player would replace the skin just read from this record.
        skins->clearselection();
        skins->layout();
    }
    fill(true);
    if (gui_window* text = getchild(textname)) text->settext("");
    if (title_opendialog(*this, false) < 0) return -1;
    moveto(getrect().left, shownat + getframeborders().top);
    if (gui_fancylistbox* personality = list(personalityname)) {
        personality->selectitem(ROW_NAME);
        personality->ensurevisible(ROW_NAME);
        personality->layout();
        gui_listbox_item* row = personality->getitem(ROW_NAME);
        // The box has to start with the row's value, for whatever it holds is written back into
        // the selected row when the text changes.
        if (gui_window* text = getchild(textname); text && row) {
            text->settext(row->getcolumntext(1));
            edit(*text);
        }
    }
    startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

void title_playersetupwin::edit(gui_window& text) {
    // Typing goes to the box in front with the caret: after the value, where it is added to.
    bringtofront(&text);
    if (gui_module* m = gui_module::get()) {
        m->getcaret().owner = &text;
        m->getcaret().charindex = text.gettext().getlength();
    }
    text.setdirty(gui_repaintframes);
}

void title_playersetupwin::fill(bool rebuildskins) {
    if (!m_record) return;
    fillpersonality();
    // Rebuilding the skins opens each file the scan finds, so it is done just on request.
    if (rebuildskins) fillskins();
}

void title_playersetupwin::fillpersonality() {
    gui_fancylistbox* personality = list(personalityname);
    if (!personality) return;
    // The row being edited stays selected: IDC_TEXT still holds its value.
    const int selected = personality->getselectedindex();
    personality->clear();
    personality->layout();
    if (personality->getcolumncount() == 0) {
        personality->addcolumn("Setting", settingwidth);
        personality->addcolumn("Value", valuewidth);
    }
    const game_playerprofile& p = m_record->getprofile();
    // The rows refer to the profile's own strings without copying them. Their order must match the
    // field list in storevalues(), which writes them back by row number.
    const struct {
        const char* setting;
        const uti_string& value;
    } rows[] = {{"Name", p.name}, {"Team", p.teamname}, {"Comment", p.comment}};
    for (const auto& r : rows)
        if (gui_listbox_item* row = personality->additem(r.setting)) row->setcolumntext(1, r.value);
    if (selected >= 0 && selected < personality->getitemcount()) personality->selectitem(selected);
    personality->layout();
}

void title_playersetupwin::fillskins() {
    gui_fancylistbox* skins = list(skinsname);
    if (!skins) return;
    // This is how a click becomes the chosen skin. It must happen before clear(), which takes the
    // rows away; with no row selected, m_skinfile stays as it is.
    if (gui_listbox_item* row = skins->getselecteditem()) m_skinfile = row->getcolumntext(1);
    skins->clear();
    skins->layout();
    if (skins->getcolumncount() == 0) {
        skins->addcolumn("Skin", skinwidth);
        skins->addcolumn("File", filewidth);
    }
    for (const std::string& file : plat::scan_directory(skinpattern, plat::ScanFor::names)) {
        uti_string name;
        fio_file skin;
        // Listed all the same, as a custom world is: chosen, it says what is wrong with it.
        const int rc = readskinkey(file.c_str(), skinnamekey, name, skin);
        // -1 lists the skin as unreadable. -2, no name key, leaves the name empty, and like a key
        // with an empty value it keeps the skin off the list.
        if (rc == -1)
            name = unreadableskin;
        else if (name.getlength() == 0)
            continue;
        gui_listbox_item* row = skins->additem(name);
        if (!row) continue;
        row->setcolumntext(1, file.c_str());
        if (rc == -1) row->setuserdata(unreadablerow);
        // A list selects its first row by itself; only the window's skin file may be selected.
        row->setselected(false);
        // The comparison is exact, letter case included, so a stored name spelt otherwise than the
        // folder's selects no row.
        if (file != m_skinfile.c_str()) continue;
        const int index = skins->getitemcount() - 1;
        skins->selectitem(index);
        skins->ensurevisible(index);
        skins->layout();
        // The picture is loaded again when the skin differs from the one it came from; filling the
        // list for the same skin keeps the sprite.
        if (m_thumbnailskin != m_skinfile) replacethumbnail(m_skinfile);
    }
    skins->layout();
}

void title_playersetupwin::replacethumbnail(const uti_string& skinfile) {
    spr_manager* sprites = getspritemanager();
    if (!sprites) return;
    // The new sprite is loaded completely before the old one is freed, so on failure the picture
    // shown until now stays and the new sprite goes back to its manager.
    spr_sprite* fresh = sprites->newsprite();
    if (!fresh) return;
    const int rc = loadthumbnail(skinfile, *fresh);
    if (rc < 0) {
        uti_log(4, "\ntitle_playersetupwin: no thumbnail from %s (%d).", skinfile.c_str(), rc);
        sprites->deletesprite(fresh);
        return;
    }
    freethumbnail();
    m_thumbnail = fresh;
    m_thumbnailmanager = sprites;
    m_thumbnailskin = skinfile;
}

uti_string title_playersetupwin::getskinname(const uti_string& skinfile) {
    uti_string name;
    fio_file skin;
    if (readskinkey(skinfile, skinnamekey, name, skin) < 0) return uti_string();
    return name;
}

int title_playersetupwin::loadthumbnail(const uti_string& skinfile, spr_sprite& sprite) {
    uti_string picture;
    fio_file skin;
    const int rc = readskinkey(skinfile, thumbnailkey, picture, skin);
    // Passes on -1 or -2 from the key; a picture that does not load is -1 as well.
    if (rc < 0) return rc;
    return sprite.load(picture, SPR_LOAD_SYSMEM, &skin) < 0 ? -1 : 0;
}

void title_playersetupwin::storevalues() {
    gui_fancylistbox* personality = list(personalityname);
    if (!m_record || !personality) return;
    game_playerprofile& p = m_record->getprofile();
    // The fields are indexed by row number, so their order has to follow the constants from
    // ROW_NAME to ROW_COMMENT. Just the record in memory changes here; the file is written by
    // close().
    uti_string* fields[] = {&p.name, &p.teamname, &p.comment};
    for (int i = ROW_NAME; i <= ROW_COMMENT; ++i)
        if (gui_listbox_item* row = personality->getitem(i)) *fields[i] = row->getcolumntext(1);
    p.skinfile = m_skinfile;
}

void title_playersetupwin::paintinto(const char* child, spr_sprite* sprite, int x, int y) {
    gui_window* box = getchild(child);
    vga_manager* display = getdisplay();
    if (!box || !display) return;
    const uti_point offset = getclientoffset();
    // Child rectangles count from the window's client area, so its place on the screen is the
    // window's corner plus the paint offset plus the client offset.
    const int left = m_rect.left + x + offset.x, top = m_rect.top + y + offset.y;
    const uti_rect r = box->getrect();
    // One pixel is left on each side: with left at 100, a box from 10 to 74 is painted from 111 to
    // 173.
    const uti_rect inside(left + r.left + 1, top + r.top + 1, left + r.right - 1, top + r.bottom - 1);
    // Filled before the sprite is looked at, so a box without a picture is blank rather than
    // showing an old one.
    display->solidrect(inside.left, inside.top, inside.right, inside.bottom, 0);
    if (!sprite) return;
    sprite->setrect(inside);
    sprite->setdrawmode(DRAWMODE_STRETCH);
    sprite->setcurframe(0);
    sprite->draw(0);
}

int title_playersetupwin::wm_paint(int x, int y) {
    // The base class paints first, or it would cover the pictures. The portrait's box is left as
    // painted there when the record has none.
    gui_fancywindow::wm_paint(x, y);
    paintinto(thumbnailname, m_thumbnail, x, y);
    if (m_record && m_record->getportrait()) paintinto(portraitname, m_record->getportrait(), x, y);
    return 0;
}

// Runs before the refill in oncommand(): the selection must be cleared by then, or fillskins()
// would take the unreadable row's file as the chosen skin.
void title_playersetupwin::refuseunreadableskin() {
    gui_fancylistbox* skins = list(skinsname);
    gui_listbox_item* row = skins ? skins->getselecteditem() : nullptr;
    if (!row || row->getuserdata() != unreadablerow) return;
    const uti_string file = row->getcolumntext(1);
    uti_string why, name, then;
    fio_file skin;
    readskinkey(file, skinnamekey, name, skin, &why);
    then.format("The player keeps the skin %s.", m_skinfile.c_str());
    const uti_string text = fio_cannotread("skin", file, why, then.c_str());
    uti_log(3, "\ntitle_playersetupwin: %s", text.c_str());
    if (gui_manager* gui = gui_manager::get()) gui->messagebox(text, 0);
    // The skin stays the one it was.
    skins->clearselection();
    setdirty(gui_repaintframes);
}

void title_playersetupwin::takeback() {
    setdirty(gui_repaintframes);
    fill(false);
    if (gui_window* parent = getparent()) parent->bringtofront(this);
    if (gui_module* m = gui_module::get()) m->setmodal(this);
}

namespace {

bool isblank(const uti_string& text) {
    for (const char* c = text.c_str(); *c; ++c)
        if (*c != ' ' && *c != '\t') return false;
    return true;
}

} // namespace

// OK stores, checks and saves in that order, and either failure returns with the window still up.
// Cancel skips all that and goes straight to the slide out; both ways end by rebuilding the title
// screen's list.
void title_playersetupwin::close(bool ok) {
    if (ok && m_record) {
        storevalues();
        if (isblank(m_record->getprofile().name)) {
            uti_log(6, "\ntitle_playersetupwin: %s", needsname);
            if (gui_manager* gui = gui_manager::get()) gui->messagebox(needsname, 0);
            // The Name row is chosen again, its box taking the keys.
            setdirty(gui_repaintframes);
            gui_fancylistbox* personality = list(personalityname);
            gui_window* text = getchild(textname);
            if (personality && text) {
                personality->selectitem(ROW_NAME);
                // The record already holds the refused name, stored above, so the box shows just
                // what was entered, blanks included.
                text->settext(m_record->getprofile().name);
                edit(*text);
            }
            return;
        }
        if (m_record->save(uti_string()) < 0) {
            // The window stays up: closing would lose what the player typed.
            const uti_string text = fio_cannotwrite("player file", m_record->getfilename(), m_record->getproblem());
            uti_log(3, "\ntitle_playersetupwin: %s", text.c_str());
            if (gui_manager* gui = gui_manager::get()) gui->messagebox(text, 0);
            setdirty(gui_repaintframes);
            return;
        }
        // A player just made is the one selected in the list.
        if (app_application* app = app_application::get()) app->getconfig().setlastplayer(m_record->getfilename());
    }
    title_slideout(*this);
    gui_manager* gui = gui_manager::get();
    gui_window* desktop = gui ? gui->getdesktop() : nullptr;
    if (!desktop) return;
    desktop->setdirty(gui_repaintframes);
    if (auto* title = dynamic_cast<title_desktop*>(desktop)) title->refreshplayerlist();
}

int title_playersetupwin::oncommand(gui_window* sender, int code, int) {
    gui_fancylistbox* personality = list(personalityname);
    gui_window* text = getchild(textname);
    if (playersetupwinnamed(sender, "IDC_GAMERULES")) {
        setdirty(gui_repaintframes);
        // Both tell this window (code 7) when they close.
        if (m_record) m_gamesetup.showforplayer(m_record->getprofile().rules, this);
    } else if (playersetupwinnamed(sender, "IDC_CONTROLS")) {
        setdirty(gui_repaintframes);
        if (m_record) m_controlsets.show(&m_record->getprofile(), this);
    } else if (playersetupwinnamed(sender, "IDC_CHANGEPORT")) {
        m_chooser.setrecord(m_record);
        m_chooser.show();
    } else if (playersetupwinnamed(sender, "IDC_OK") || playersetupwinnamed(sender, "IDC_CANCEL")) {
        close(playersetupwinnamed(sender, "IDC_OK"));
    } else if (playersetupwinnamed(sender, personalityname) && code == GUI_CMD_SELCHANGED) {
        gui_listbox_item* row = personality ? personality->getselecteditem() : nullptr;
        if (row && text) {
            text->settext(row->getcolumntext(1));
            edit(*text);
        }
    } else if (playersetupwinnamed(sender, skinsname) && code == GUI_CMD_SELCHANGED) {
        refuseunreadableskin();
        // Refilling takes the clicked row's file into m_skinfile and loads its thumbnail; after a
        // refusal it selects the former skin again.
        fill(true);
        setdirty(gui_repaintframes);
    } else if (code == GUI_CMD_CHILDFINISHED) {
        takeback();
    }
    // Not part of the chain above, so it runs for a command from the text box whatever its code.
    // With the Team row selected, typing "Reds" goes into that row's second column and from there
    // into teamname.
    if (playersetupwinnamed(sender, textname) && personality && text) {
        if (gui_listbox_item* row = personality->getselecteditem()) {
            row->setcolumntext(1, text->gettext());
            personality->setdirty(gui_repaintframes);
            storevalues();
        }
    }
    return 0;
}
