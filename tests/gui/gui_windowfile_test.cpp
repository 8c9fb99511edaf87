// Window files and packs: the record, the whole tree, relative rectangles and damaged files.
#include <cstring>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_byteblob.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_window_button.h"
#include "gui/gui_window_desktop.h"
#include "gui/gui_window_frame.h"
#include "gui/gui_window_invisible.h"
#include "gui/gui_window_labelicon.h"
#include "gui/gui_window_labeltext.h"
#include "gui/gui_window_notitle.h"
#include "gui_fixture.h"
#include "gui_pack.h"

namespace {

// The pictures a label can show: three frames.
bool writepicture(const std::string& path) {
    // Each frame gets its own second dimension (10, 11, 12) and its own green (100, 120, 140), so
    // no two are alike. The count of three is what the pack test expects back from the loaded
    // icon.
    mtools::SpriteWriter w;
    for (int i = 0; i < 3; ++i) w.add(mtools::SpriteFrame(12, 10 + i, guitest::rgb(200, 100 + 20 * i, 48)));
    return w.save(path);
}

// What sampletree asked for, one entry per child in the order they were added. The tests take the
// expected child count from this list.
struct Sample {
    uti_string id;
    int type;
    uti_rect rect;
};

// One of each kind the loader makes, with the fields a window file carries, as the authoring
// tool sets them up (both colour sets as the loader leaves them).
std::unique_ptr<gui_window> sampletree(spr_manager& sprites, std::vector<Sample>& made) {
    // The root is 640 x 480, centred in an 800 x 600 layout. The child rectangles below are
    // relative to it, so the group from 8 to 632 spans nearly its whole width.
    auto root = std::make_unique<gui_window>();
    root->setrect(uti_rect(80, 60, 720, 540));
    root->settext("Sample");
    root->setidname("IDD_SAMPLE");
    const Sample kinds[] = {
        {"IDC_TEXT", GUI_TYPE_LABELTEXT, uti_rect(16, 16, 300, 30)},
        {"IDC_ICON", GUI_TYPE_LABELICON, uti_rect(16, 40, 48, 72)},
        {"IDC_GROUP", GUI_TYPE_FRAME, uti_rect(8, 88, 632, 200)},
        {"IDC_OK", GUI_TYPE_BUTTON, uti_rect(520, 424, 616, 448)},
        {"IDC_INNER", GUI_TYPE_WINDOW, uti_rect(320, 16, 620, 80)},
        {"IDC_HOLDER", GUI_TYPE_INVISIBLE, uti_rect(8, 216, 320, 400)},
        {"IDC_BACK", GUI_TYPE_DESKTOP, uti_rect(330, 216, 630, 300)},
        {"IDC_PLAIN", GUI_TYPE_NOTITLE, uti_rect(330, 310, 630, 400)},
    };
    for (const Sample& k : kinds) {
        // Owning and attaching are two steps: adopt takes the unique_ptr and hands back a plain
        // pointer, and addchild puts the window into the tree. A window that is only added, like
        // the stack objects in later tests, is never counted as owned.
        gui_window* w = root->adopt(gui_createwindow(k.type));
        w->init();
        root->addchild(w);
        w->setidname(k.id);
        w->setrect(k.rect);
        // Text and tooltip are built from the id, so every control has its own and a mix-up
        // between two controls or between the two fields shows in expectsame.
        w->settext(uti_string("text of ") + k.id);
        w->settooltip(uti_string("tip of ") + k.id);
        w->settabstop(k.type == GUI_TYPE_BUTTON);
        made.push_back(k);
    }
    // These settings differ from one control to the next, so the round trip has a hidden window,
    // margins and a picture to carry and not just equal values everywhere.
    root->getchild("IDC_PLAIN")->sethidden(true);
    root->getchild("IDC_GROUP")->setmargins(10, 10, 10, 10);
    auto* icon = static_cast<gui_window_labelicon*>(root->getchild("IDC_ICON"));
    // Needs picture.s16 on disk, which the fixture's SetUp writes before any test body runs.
    icon->seticonsprite(sprites.loadsprite("picture.s16", 0, nullptr));
    // The root goes in first because expectsame compares its colour sets too, not only those of
    // the children.
    std::vector<gui_window*> all{root.get()};
    for (gui_window* c : root->getchildren()) all.push_back(c);
    for (gui_window* w : all) {
        w->getactivecolors().setdefaults(true);
        w->getinactivecolors().setdefaults(true);
    }
    return root;
}

// Compares one window with another through their getters and does not descend, so the caller pairs
// up the children itself. Of the margins only the top one is looked at; the byte comparison at the
// end of the pack test covers the rest of the record.
void expectsame(gui_window& a, gui_window& b) {
    EXPECT_EQ(a.gettype(), b.gettype());
    EXPECT_EQ(a.getidname(), b.getidname());
    EXPECT_EQ(a.gettext(), b.gettext());
    EXPECT_EQ(a.gettooltip(), b.gettooltip());
    EXPECT_EQ(a.ishidden(), b.ishidden());
    EXPECT_EQ(a.gettabstop(), b.gettabstop());
    EXPECT_EQ(a.getmargintop(), b.getmargintop());
    EXPECT_TRUE(a.getactivecolors() == b.getactivecolors());
    EXPECT_TRUE(a.getinactivecolors() == b.getinactivecolors());
    const uti_rect ra = a.getrect(), rb = b.getrect();
    EXPECT_EQ(ra.left, rb.left) << a.getidname().c_str();
    EXPECT_EQ(ra.top, rb.top) << a.getidname().c_str();
    EXPECT_EQ(ra.right, rb.right) << a.getidname().c_str();
    EXPECT_EQ(ra.bottom, rb.bottom) << a.getidname().c_str();
}

} // namespace

// Most tests here build a tree with sampletree, turn it into bytes or a pack, open that as a
// fio_file and load it into a fresh window. Files are written under fixed names, so a later write
// in the same test replaces an earlier file of that name.
class GuiWindowFile : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the picture.
        ASSERT_TRUE(writepicture("picture.s16"));
    }
    // Writes the tree as a pack inside "title.brx"; returns the pack's name there.
    std::string packtree(gui_window& root, mtools::Bytes* file = nullptr) {
        fio_archivenames names;
        // The picture is called picture.s16 on disk and icon.s16 inside the pack. The window file
        // stores the packed name, which is why the missing-picture test sees icon.s16 in the log.
        names.add("picture.s16", "icon.s16");
        mtools::ArchiveWriter p = guitest::pack(root, names);
        // Entry 0 of the pack is the window file itself, kept so that a second save can be
        // compared with it byte for byte.
        if (file) *file = p.data(0);
        mtools::ArchiveWriter title;
        title.add_archive("sample.sre", p);
        EXPECT_TRUE(title.save("title.brx"));
        // The bar separates the outer archive from the entry inside it; fio_file opens the inner
        // pack through this combined name.
        return "title.brx|sample.sre";
    }
    static std::string writefile(const std::string& name, const mtools::Bytes& b) {
        EXPECT_TRUE(mtools::write_file_atomically(name, b));
        return name;
    }
};

TEST_F(GuiWindowFile, APackLoadsBackToTheSameTreeAndSavesToTheSameBytes) {
    std::vector<Sample> made;
    auto tree = sampletree(*sprites, made);
    mtools::Bytes first;
    const std::string name = packtree(*tree, &first);

    fio_file pack(name.c_str());
    ASSERT_TRUE(pack.isopen());
    gui_window loaded;
    ASSERT_EQ(loaded.loadtree(&pack), 0);
    expectsame(*tree, loaded);
    // Fatal on purpose: the loop below indexes the loaded children by the length of the made list.
    ASSERT_EQ(loaded.getchildcount(), int(made.size()));
    EXPECT_EQ(loaded.getownedcount(), int(made.size()));
    for (size_t i = 0; i < made.size(); ++i) {
        gui_window* c = loaded.getchildren()[i];
        expectsame(*tree->getchildren()[i], *c);
        EXPECT_EQ(c->getparent(), &loaded);
    }
    auto* icon = static_cast<gui_window_labelicon*>(loaded.getchild("IDC_ICON"));
    ASSERT_NE(icon->geticonsprite(), nullptr);
    EXPECT_EQ(icon->geticonsprite()->getframecount(), 3);
    EXPECT_TRUE(loaded.ismodal());

    // The names are read back from the open pack, so the second save has to find icon.s16 for the
    // loaded sprite just as the first one did for picture.s16.
    fio_archivenames names;
    guitest::packnames(pack, names);
    // Equal bytes also prove the fields that expectsame does not ask for, such as the left, right
    // and bottom margins.
    EXPECT_EQ(guitest::windowfile(loaded, &names), first);
}

TEST_F(GuiWindowFile, TheBaseRecordHasItsFieldsInTheStoredOrder) {
    gui_window w;
    // A window without a font still writes a font name, the ten characters of "system.fnt" checked
    // below.
    w.setfont(nullptr);
    w.setrect(uti_rect(80, 60, 400, 300));
    // The arguments are top, left, right, bottom, while the record stores bottom, left, right,
    // top. Four different numbers make any swap visible.
    w.setmargins(1, 2, 3, 4);
    w.setmovable(true);
    uti_byteblob out;
    ASSERT_EQ(w.save(out, nullptr), 0);
    const uint8_t* b = out.getdataptr();
    // Copied with memcpy because the fields are packed without padding: after the ten-character
    // font name and the single-byte flag, the rectangle starts at offset 187, which is not aligned
    // for an int.
    auto at = [&](int offset) {
        int32_t v;
        std::memcpy(&v, b + offset, 4);
        return v;
    };
    // Colours 2, 0, 3 of the active set first.
    EXPECT_EQ(at(0), 0xff0000);
    EXPECT_EQ(at(4), 0xffffff);
    EXPECT_EQ(at(64), 0); // empty text
    EXPECT_EQ(at(68), 4); // bottom, left, right, top margins
    EXPECT_EQ(at(72), 2);
    EXPECT_EQ(at(76), 3);
    EXPECT_EQ(at(80), 1);
    const int fontname = at(92);
    // Fatal because every offset from here on is moved by the length of the font name.
    ASSERT_EQ(fontname, int(std::strlen("system.fnt")));
    // 96 + 10 = 106: the inactive colour set starts right after the characters of the font name,
    // and takes 64 bytes like the active one.
    const int after = 96 + fontname;
    EXPECT_EQ(at(after), 0x200000);   // the inactive set's colour 2
    EXPECT_EQ(b[after + 64 + 16], 1); // movable, one byte
    // 106 + 64 + 17 = 187. The absolute rectangle takes 16 bytes from there, and the relative one
    // follows at 203. Both are stored as left, right, top, bottom and not in the order of
    // uti_rect.
    const int rect = after + 64 + 17;
    EXPECT_EQ(at(rect), 80);        // left
    EXPECT_EQ(at(rect + 4), 400);   // right
    EXPECT_EQ(at(rect + 8), 60);    // top
    EXPECT_EQ(at(rect + 12), 300);  // bottom
    EXPECT_EQ(at(rect + 16), 1000); // relative to the 800 x 600 layout, whatever the screen
    EXPECT_EQ(at(rect + 24), 1000);
    // 293 bytes are fixed and the font name adds its ten, 303 in all. The text is empty here and
    // adds only its length field; a longer text would move everything behind it.
    EXPECT_EQ(out.getsize(), 293 + fontname);
}

TEST_F(GuiWindowFile, RelativeRectanglesScaleWithTheParentAndLoadBackExactly) {
    // Stored edges are in ten-thousandths of the parent's size. In the third case left is 1250 *
    // 640 / 10000 = 80 and top is 5000 * 480 / 10000 = 240. In the reversed case left is 500 and
    // the width is the distance between the edges, 5000 parts or 400 pixels, so right becomes 900.
    struct Case {
        int parentw, parenth;
        uti_rect stored, expect;
    } cases[] = {
        {640, 480, uti_rect(0, 0, 10000, 10000), uti_rect(0, 0, 640, 480)},
        {800, 600, uti_rect(1250, 5000, 6250, 10000), uti_rect(100, 300, 500, 600)},
        {640, 480, uti_rect(1250, 5000, 6250, 10000), uti_rect(80, 240, 400, 480)},
        {0, 0, uti_rect(1250, 5000, 6250, 10000), uti_rect(100, 300, 500, 600)},     // no parent: 800 x 600
        {800, 600, uti_rect(6250, 10000, 1250, 5000), uti_rect(500, 600, 900, 900)}, // reversed: the size stays
    };
    for (const Case& c : cases) {
        gui_window parent, child;
        parent.setrect(uti_rect(0, 0, c.parentw, c.parenth));
        // A width of 0 stands for the case without a parent: the child is left unattached, and the
        // load falls back to 800 x 600.
        if (c.parentw) parent.addchild(&child);
        child.setrect(c.stored);
        // The record with the rectangle as the relative one.
        uti_byteblob out;
        ASSERT_EQ(child.save(out, nullptr), 0);
        mtools::Bytes b = guitest::bytes(out);
        // 203, the offset of the relative rectangle. The sum holds only for a record with an empty
        // text and a ten-character font name.
        const int rel = 96 + 10 + 64 + 17 + 16;
        const int32_t v[4] = {c.stored.left, c.stored.right, c.stored.top, c.stored.bottom};
        // Only the relative rectangle is overwritten with these values in stored order; a load
        // asked for the relative form must take its result from here.
        std::memcpy(b.data() + rel, v, sizeof v);
        fio_file in(writefile("record.bin", b).c_str());
        ASSERT_EQ(child.load(&in, true), 0);
        EXPECT_EQ(child.getrect().left, c.expect.left);
        EXPECT_EQ(child.getrect().top, c.expect.top);
        EXPECT_EQ(child.getrect().right, c.expect.right);
        EXPECT_EQ(child.getrect().bottom, c.expect.bottom);
    }
    // Every pixel position of an 800 x 600 layout survives the relative form (truncating both
    // ways would lose a pixel now and then).
    gui_window parent, child;
    parent.setrect(uti_rect(0, 0, 800, 600));
    parent.addchild(&child);
    // With p = 7 the left edge is 87.5 ten-thousandths of 800. Cut to 87 it would come back as
    // 6.96 and be cut again to 6, one pixel short. The top edge, 5 of 600, would likewise end at
    // 4.
    for (int p = 0; p <= 800; p += 7) {
        child.setrect(uti_rect(p, p * 3 / 4, 800, 600));
        uti_byteblob out;
        child.save(out, nullptr);
        fio_file in(writefile("record.bin", guitest::bytes(out)).c_str());
        ASSERT_EQ(child.load(&in, true), 0);
        EXPECT_EQ(child.getrect().left, p);
        EXPECT_EQ(child.getrect().top, p * 3 / 4);
    }
}

TEST_F(GuiWindowFile, ALayoutForTheFullScreenScalesUnderASmallerParent) {
    std::vector<Sample> made;
    auto tree = sampletree(*sprites, made);
    packtree(*tree);
    fio_file pack("title.brx|sample.sre");
    gui_window host;
    host.setrect(uti_rect(0, 0, 400, 300));
    gui_window loaded;
    // Attached before loading, because the rectangles are scaled against the parent the window has
    // during the load. Without one the root would come back at its 800 x 600 position.
    host.addchild(&loaded);
    ASSERT_EQ(loaded.loadtree(&pack), 0);
    // Half of 800 x 600: the root halves, and its controls halve again with it.
    EXPECT_EQ(loaded.getrect().left, 40);
    EXPECT_EQ(loaded.getrect().right, 360);
    // The root is now 320 x 240. The button's left edge is 520 / 640 = 8125 parts, and 8125 * 320
    // / 10000 = 260. Its top is 8833 parts, which gives 211.99 and must be rounded to 212.
    const uti_rect ok = loaded.getchild("IDC_OK")->getrect();
    EXPECT_EQ(ok.left, 260);
    EXPECT_EQ(ok.top, 212);
    EXPECT_EQ(ok.right, 308);
}

// Each kind of failure has its own result: -2 without an open file, -1 when the root's type does
// not match, -3 for a child type nobody can make, and -4 for a record that cannot be read to its
// end.
TEST_F(GuiWindowFile, DamagedFilesFailWithTheirResultAndKeepWhatWasRead) {
    std::vector<Sample> made;
    auto tree = sampletree(*sprites, made);
    const mtools::Bytes good = guitest::windowfile(*tree);

    gui_window w;
    gui_window_button keep;
    w.addchild(&keep);
    EXPECT_EQ(w.loadtree(nullptr), -2);
    fio_file closed;
    EXPECT_EQ(w.loadtree(&closed), -2);
    // The file starts with the type id of a plain window, so a desktop as root does not match. The
    // type is checked before the old children are let go, which is why the count stays at 1.
    gui_window_desktop wrongroot;
    wrongroot.addchild(&keep);
    fio_file in1(writefile("good.win", good).c_str());
    EXPECT_EQ(wrongroot.loadtree(&in1), -1);
    EXPECT_EQ(wrongroot.getchildcount(), 1); // nothing changed

    // An unknown type after the first two controls: they stay, attached and owned.
    gui_window two;
    two.setrect(uti_rect(0, 0, 800, 600));
    for (int i = 0; i < 2; ++i) {
        gui_window* c = two.adopt(gui_createwindow(GUI_TYPE_BUTTON));
        two.addchild(c);
    }
    mtools::Bytes unknown = guitest::windowfile(two);
    // A file is a run of type id and record pairs, so an int appended after the last record is
    // read as the type of a further control.
    for (int v : {int(GUI_TYPE_FANCYSCROLLBAR), 0, 0}) mtools::put_int(unknown, v);
    fio_file in2(writefile("unknown.win", unknown).c_str());
    gui_window loaded;
    EXPECT_EQ(loaded.loadtree(&in2), -3);
    EXPECT_EQ(loaded.getchildcount(), 2);
    EXPECT_EQ(loaded.getownedcount(), 2);
    // Only a load that succeeds makes the root modal; a partly filled one must not take the input.
    EXPECT_FALSE(loaded.ismodal());

    // Cut anywhere inside a record: a failure, and no half-read control.
    for (size_t cut : {size_t(10), size_t(300), good.size() - 1, good.size() - 70}) {
        // Cuts at 10 and 300 fall inside the root's record, the first among its active colours.
        // The other two fall inside the last control's, so the controls before it have already
        // been read.
        mtools::Bytes b(good.begin(), good.begin() + long(cut));
        fio_file in(writefile("cut.win", b).c_str());
        gui_window c;
        EXPECT_EQ(c.loadtree(&in), -4) << cut;
        // The control being read when the data ends is neither attached nor kept as owned, so both
        // counts agree and stay below the full number.
        EXPECT_EQ(c.getchildcount(), c.getownedcount());
        EXPECT_LT(c.getchildcount(), int(made.size()));
    }

    // A string length far beyond the file fails without reading it.
    mtools::Bytes huge = guitest::windowfile(two);
    huge.resize(4 + 64); // root type and its active colours
    // The next int after the colours is the length of the root's text, here the largest an int can
    // hold.
    mtools::put_int(huge, 0x7fffffff);
    fio_file in3(writefile("huge.win", huge).c_str());
    gui_window h;
    EXPECT_EQ(h.loadtree(&in3), -4);
    EXPECT_TRUE(logged("\ngui_window::loadtree: the window record in huge.win is damaged."));
}

// Writes the tree by hand, so that type ids and window classes can be combined freely: all three
// records come from plain gui_window objects, whatever id stands before them.
TEST_F(GuiWindowFile, LoadingClearsMovingAndGrabsExceptOnSlidersAndMakesTheRootModal) {
    gui_window src;
    src.setrect(uti_rect(0, 0, 800, 600));
    src.setframegrab(4);
    for (int i = 0; i < 2; ++i) {
        auto w = std::make_unique<gui_window>();
        w->setmovable(true);
        w->setframegrab(3);
        gui_window* c = src.adopt(std::move(w));
        src.addchild(c);
    }
    // Saved as a button and as a slider: the type ids are what the loader looks at.
    uti_byteblob out;
    out.writeint(GUI_TYPE_WINDOW);
    src.save(out, nullptr);
    out.writeint(GUI_TYPE_BUTTON);
    src.getchildren()[0]->save(out, nullptr);
    out.writeint(GUI_TYPE_FANCYSLIDER_HORZ);
    src.getchildren()[1]->save(out, nullptr);
    fio_file in(writefile("flags.win", guitest::bytes(out)).c_str());
    gui_window loaded;
    // A factory of the caller's own is asked first.
    int asked = 0;
    auto factory = [&asked](int type) -> std::unique_ptr<gui_window> {
        ++asked;
        // Returning null passes the type on to the built-in kinds, as happens for the button. The
        // slider id gets a plain gui_window, which reads exactly the base record written above.
        return type == GUI_TYPE_FANCYSLIDER_HORZ ? std::make_unique<gui_window>() : nullptr;
    };
    ASSERT_EQ(loaded.loadtree(&in, factory), 0);
    // Once for each child; the root already exists and needs no factory.
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(loaded.getchildcount(), 2);
    EXPECT_EQ(loaded.getchildren()[0]->gettype(), GUI_TYPE_BUTTON);
    EXPECT_FALSE(loaded.getchildren()[0]->ismovable());
    // The slider keeps its movable flag where the button loses it, but the frame grab of 3 comes
    // back as 0 even here.
    EXPECT_TRUE(loaded.getchildren()[1]->ismovable());
    EXPECT_EQ(loaded.getchildren()[1]->getframegrab(), 0);
    EXPECT_EQ(loaded.getframegrab(), 0);
    EXPECT_TRUE(loaded.ismodal());

    // Loading again: only the second set are children; the first stay owned until the end.
    in.seek(0, 0);
    ASSERT_EQ(loaded.loadtree(&in, factory), 0);
    EXPECT_EQ(loaded.getchildcount(), 2);
    EXPECT_EQ(loaded.getownedcount(), 4);
}

TEST_F(GuiWindowFile, AMissingPictureIsLoggedAndTheRestLoads) {
    std::vector<Sample> made;
    auto tree = sampletree(*sprites, made);
    fio_archivenames names;
    names.add("picture.s16", "icon.s16");
    mtools::ArchiveWriter p;
    // RES.RC is the entry the loader reads the window tree from when it is given a pack.
    p.add("RES.RC", guitest::windowfile(*tree, &names)); // the picture is not packed
    mtools::ArchiveWriter title;
    title.add_archive("sample.sre", p);
    ASSERT_TRUE(title.save("title.brx"));
    fio_file pack("title.brx|sample.sre");
    gui_window loaded;
    // A picture that cannot be found does not fail the load: the result is 0, all controls are
    // there, and the label is left with a null sprite.
    ASSERT_EQ(loaded.loadtree(&pack), 0);
    EXPECT_EQ(loaded.getchildcount(), int(made.size()));
    EXPECT_EQ(static_cast<gui_window_labelicon*>(loaded.getchild("IDC_ICON"))->geticonsprite(), nullptr);
    EXPECT_TRUE(logged("\ngui_image::load: icon.s16 not found in pack title.brx|sample.sre!"));

    gui_window_labelicon label;
    spr_sprite* slot = nullptr;
    // A direct request by file name logs its own message, different from the one for a picture
    // named in a window record.
    label.loadresource(&pack, slot, "absent.s16", label.geticon());
    EXPECT_TRUE(logged("\ngui_window::loadresource(filename): absent.s16 not found in pack title.brx|sample.sre!"));
}

TEST_F(GuiWindowFile, APlainFileOnDiskIsAWindowFileAndAPackOnDiskIsNot) {
    std::vector<Sample> made;
    auto tree = sampletree(*sprites, made);
    fio_file plain(writefile("plain.win", guitest::windowfile(*tree)).c_str());
    gui_window a;
    EXPECT_EQ(a.loadtree(&plain), 0);
    EXPECT_EQ(a.getchildcount(), int(made.size()));
    fio_archivenames names;
    // The same pack that loads from inside title.brx is here a file of its own on disk. Its first
    // bytes are then taken for the root's type id.
    guitest::pack(*tree, names).save("pack.sre");
    fio_file disk("pack.sre");
    gui_window b;
    EXPECT_EQ(b.loadtree(&disk), -1); // read as a window file: the archive magic is no type id
}

TEST_F(GuiWindowFile, CoordinatesFromAFileStayWithinReach) {
    gui_window w;
    w.setrect(uti_rect(INT32_MIN, 0, INT32_MAX, 10));
    // Top gets the largest value and bottom the smallest, so both ends of the limit are tried on
    // margins too.
    w.setmargins(INT32_MAX, 0, 0, INT32_MIN);
    w.setclientoffset(INT32_MIN, 0);
    uti_byteblob out;
    ASSERT_EQ(w.save(out, nullptr), 0);
    fio_file in(writefile("far.bin", guitest::bytes(out)).c_str());
    gui_window loaded;
    // With false the absolute rectangle is used, so the extreme edges themselves reach the limit
    // and are not first scaled by a parent.
    ASSERT_EQ(loaded.load(&in, false), 0);
    EXPECT_EQ(loaded.getrect().left, -gui_maxcoordinate);
    EXPECT_EQ(loaded.getrect().right, gui_maxcoordinate);
    EXPECT_EQ(loaded.getmargintop(), gui_maxcoordinate);
    EXPECT_EQ(loaded.getmarginbottom(), -gui_maxcoordinate);
    EXPECT_EQ(loaded.getclientoffset().x, -gui_maxcoordinate);
    gui_window child;
    child.setrect(uti_rect(0, 0, 10, 10));
    loaded.addchild(&child);
    // Signed overflow is undefined in C++, so the limit has to leave room for a large draw offset,
    // the parent's position and the child's to be summed in an int.
    loaded.drawtree(INT32_MAX / 4, 0, 1); // positions add up without overflowing
    // The point lies within the window's clamped width and its height of 0 to 10. The child sits
    // at the window's far left edge, well away from it, so the window itself is found.
    EXPECT_EQ(loaded.getwindowat(0, 5, 0), &loaded);
}
