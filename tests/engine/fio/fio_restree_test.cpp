/*
 * Tests the resource tree of named nodes and typed keys, and the opening of files that its keys
 * point to. Trees are built in memory, saved to a blob or descriptor, loaded back and compared
 * byte for byte; damaged streams must fail with -2. safereferenceopen is then followed through
 * skin archives whose keys hold either a file name or a ~REF: to another skin. Trees of referenced
 * skins are kept in a cache that the caller owns and passes to each call.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_reskey.h"
#include "engine/fio/fio_resnode.h"
#include "engine/fio/fio_skincache.h"
#include "engine/uti/uti_byteblob.h"
#include "temp_dir.h"
#include "tools/lib/archive_writer.h"

using mtools::ArchiveWriter;
using mtools::Bytes;

namespace {

// Saves into a blob and copies the bytes out, so that two trees can be compared by their streams.
// A failed save is reported but does not stop the test.
Bytes saved(const fio_resnode& n, bool flatten = false) {
    uti_byteblob b;
    EXPECT_EQ(n.save(b, flatten), 0);
    return Bytes(b.getdataptr(), b.getdataptr() + b.getsize());
}

int loadfrom(fio_resnode& n, const Bytes& bytes, bool mergeonly = false, int* consumed = nullptr) {
    uti_byteblob b;
    b.setdata(bytes.data(), static_cast<int>(bytes.size()));
    int rc = n.load(b, mergeonly);
    // Seeking by 0 from the current position returns that position, which is the number of bytes
    // load has used.
    if (consumed) *consumed = b.seek(0, 1);
    return rc;
}

// Mixes text, negative numbers, paths, a reference, nested nodes and a type the format does not
// know, so a round trip touches the different ways a value is stored.
void buildsample(fio_resnode& root) {
    fio_resnode* win = root.addnode("Window Resources");
    win->addkey("Main", 3, "C:\\pack\\main.sre");
    win->addkey("Ref", 3, "~REF:other.skn");
    fio_resnode* size = win->addnode("Size");
    size->addkey("X1", 2, "10");
    size->addkey("Y1", 8, "-20");
    size->addkey("X2", 2, "300");
    size->addkey("Y2", 2, "400");
    root.addkey("Title", 1, "A skin");
    for (int t = 4; t <= 7; ++t) root.addkey(uti_string("File") + uti_string(char('0' + t), 1), t, "a\\b:c.s16");
    root.addkey("Nothing", 42, "ignored");
}

} // namespace

TEST(ResourceTree, SavedTreeLoadsBackEqualAndSavesAgainByteForByte) {
    fio_resnode root;
    buildsample(root);
    Bytes first = saved(root);
    fio_resnode back;
    ASSERT_EQ(loadfrom(back, first), 0);
    EXPECT_EQ(saved(back), first);
    fio_resitem* y1 = back.findpath("Window Resources\\Size\\Y1");
    // The static_cast below is valid only for a key, so isnode is checked first.
    ASSERT_TRUE(y1 && !y1->isnode());
    EXPECT_STREQ(static_cast<fio_reskey*>(y1)->getvalue().c_str(), "-20");
    EXPECT_STREQ(y1->getpath().c_str(), "Window Resources\\Size\\Y1");
    EXPECT_EQ(y1->getroot(), &back);
    auto* nothing = static_cast<fio_reskey*>(back.findchild("Nothing"));
    ASSERT_TRUE(nothing);
    EXPECT_STREQ(nothing->getvalue().c_str(), ""); // an unknown type stores no value
    uti_rect r;
    ASSERT_EQ(static_cast<fio_resnode*>(back.findpath("Window Resources\\Size"))->getrect(r), 0);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, -20);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 400);
    // getrect looks at the node's own keys and does not search deeper: the coordinates are in the
    // child Size, so its parent has no rectangle.
    EXPECT_EQ(static_cast<fio_resnode*>(back.findchild("Window Resources"))->getrect(r), -1);
}

TEST(ResourceTree, ExactStreamAndFlattening) {
    fio_resnode root;
    root.addkey("n", 2, "12");
    root.addkey("w", 3, "C:\\pack\\main.sre");
    root.addkey("f", 5, "C:\\pack\\main.sre");
    root.addkey("r", 3, "~REF:x.skn");
    Bytes flat = saved(root, true);
    Bytes expect;
    // A node is 99, its name, its children and a closing 100. Each child key is its type, its name
    // and its value; type 2 stores the value as an integer, the others here as strings.
    mtools::put_int(expect, 99);
    mtools::put_string(expect, "");
    mtools::put_int(expect, 2);
    mtools::put_string(expect, "n");
    mtools::put_int(expect, 12);
    mtools::put_int(expect, 3);
    mtools::put_string(expect, "w");
    // Flattening turns the path into one plain file name. For type 3 the colon, the backslashes
    // and the dot all become underscores and .WIN is appended; type 5 keeps the dot and its
    // extension. A ~REF: value is written as it stands, since it names another skin.
    mtools::put_string(expect, "C__pack_main_sre.WIN");
    mtools::put_int(expect, 5);
    mtools::put_string(expect, "f");
    mtools::put_string(expect, "C__pack_main.sre");
    mtools::put_int(expect, 3);
    mtools::put_string(expect, "r");
    mtools::put_string(expect, "~REF:x.skn");
    mtools::put_int(expect, 100);
    EXPECT_EQ(flat, expect);
    // Memory is unchanged by flattening.
    EXPECT_STREQ(static_cast<fio_reskey*>(root.findchild("w"))->getvalue().c_str(), "C:\\pack\\main.sre");
}

TEST(ResourceTree, LoadingMergesIntoTheExistingTree) {
    // Size and Title change kind between stream and tree: Size is a node in the tree but a key in
    // the stream, and Title the other way round. The stream decides, and the old item of the other
    // kind is replaced.
    fio_resnode stream;
    stream.addkey("Size", 1, "key now");
    stream.addnode("Title")->addkey("inner", 1, "x");
    stream.addkey("Keep", 2, "5");
    Bytes bytes = saved(stream);

    fio_resnode tree;
    tree.addkey("Keep", 1, "old text");
    tree.addnode("Size")->addkey("X1", 2, "1");
    tree.addkey("Title", 1, "was a key");
    tree.addkey("Other", 1, "stays");
    ASSERT_EQ(loadfrom(tree, bytes), 0);
    fio_resitem* size = tree.findchild("Size");
    ASSERT_TRUE(size && !size->isnode());
    fio_resitem* title = tree.findchild("Title");
    ASSERT_TRUE(title && title->isnode());
    EXPECT_TRUE(tree.findpath("Title\\inner"));
    // A reused key keeps its place; it takes the stream's value by the stream's type.
    EXPECT_STREQ(tree.getchild(0)->getname().c_str(), "Keep");
    EXPECT_STREQ(static_cast<fio_reskey*>(tree.getchild(0))->getvalue().c_str(), "5");
    EXPECT_TRUE(tree.findchild("Other"));

    // Merge-only adds nothing but consumes the whole stream.
    fio_resnode empty;
    int consumed = 0;
    // Two copies stand back to back. A load ends at the closing mark of the node it began with, so
    // just the first copy is consumed, and the caller could go on with what follows.
    Bytes twice = bytes;
    twice.insert(twice.end(), bytes.begin(), bytes.end());
    ASSERT_EQ(loadfrom(empty, twice, true, &consumed), 0);
    EXPECT_EQ(empty.getchildcount(), 0);
    EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
}

TEST(ResourceTree, FindPathIsCaseSensitive) {
    fio_resnode root;
    root.addnode("Main")->addkey("Key", 1, "v");
    EXPECT_TRUE(root.findpath("Main\\Key"));
    EXPECT_FALSE(root.findpath("main\\Key"));
    EXPECT_FALSE(root.findpath("Main\\key"));
    // Key is found but is not a node, so a path that goes on below it leads nowhere.
    EXPECT_FALSE(root.findpath("Main\\Key\\More"));
}

TEST(ResourceTree, DamagedStreamsFailWithoutHanging) {
    fio_resnode root;
    buildsample(root);
    Bytes good = saved(root);
    // Tries each possible length from 0 up to one byte short. Even then the closing mark is
    // incomplete, so a truncated stream is never taken for a whole one.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        fio_resnode n;
        EXPECT_EQ(loadfrom(n, Bytes(good.begin(), good.begin() + cut)), -2) << "cut at " << cut;
    }
    Bytes notnode;
    // A node has to begin with 99. Any other mark must be refused before the target is touched,
    // which the kept name shows.
    mtools::put_int(notnode, 98);
    fio_resnode n;
    n.setname("unchanged");
    EXPECT_EQ(loadfrom(n, notnode), -2);
    EXPECT_STREQ(n.getname().c_str(), "unchanged");

    // Ten thousand nodes opened inside each other and none closed. load has to return an error
    // rather than run out of stack.
    Bytes deep;
    for (int i = 0; i < 10000; ++i) {
        mtools::put_int(deep, 99);
        mtools::put_string(deep, "d");
    }
    fio_resnode d;
    EXPECT_EQ(loadfrom(d, deep), -2);
}

namespace {

Bytes treebytes(const fio_resnode& n) { return saved(n); }

} // namespace

TEST(SafeReferenceOpen, DirectEntriesReferencesAndTheCache) {
    TempDir dir;
    // base.skn defines the resource; middle.skn refers to base; top (in memory) refers to middle.
    fio_resnode basetree;
    basetree.addnode("Sounds")->addkey("Click", 4, "click.wav");
    basetree.findpath("Sounds")->isnode();
    static_cast<fio_resnode*>(basetree.findpath("Sounds"))->addkey("Beep", 4, "beep.wav");
    ArchiveWriter base;
    // safereferenceopen looks for a skin's tree under this entry name, and for the files the tree
    // names in the same archive.
    base.add("skinedit.tmp", treebytes(basetree));
    base.add("click.wav", std::string("CLICK"));
    base.add("beep.wav", std::string("BEEP"));
    ASSERT_TRUE(base.save("base.skn"));

    fio_resnode middletree;
    fio_resnode* s = middletree.addnode("Sounds");
    // A reference gives just the skin file. The resource path stays the same, so Sounds\Click is
    // looked up again in base.skn, where the key holds click.wav.
    s->addkey("Click", 4, "~REF:base.skn");
    s->addkey("Beep", 4, "~REF:base.skn");
    s->addkey("Own", 4, "own.wav");
    ArchiveWriter middle;
    middle.add("skinedit.tmp", treebytes(middletree));
    middle.add("own.wav", std::string("OWN"));
    ASSERT_TRUE(middle.save("middle.skn"));

    fio_file container("middle.skn");
    fio_skincache cache;
    auto readall = [](fio_file& f) {
        std::vector<unsigned char> v;
        f.readall(v);
        return std::string(v.begin(), v.end());
    };
    {
        fio_file out;
        EXPECT_TRUE(safereferenceopen(out, "Sounds\\Own", &middletree, &container, cache));
        EXPECT_EQ(readall(out), "OWN");
        // own.wav is named directly and comes from the container, so no other skin's tree had to
        // be loaded.
        EXPECT_TRUE(cache.empty());
    }
    {
        fio_file out;
        EXPECT_TRUE(safereferenceopen(out, "Sounds\\Click", &middletree, &container, cache));
        EXPECT_EQ(readall(out), "CLICK");
        ASSERT_EQ(cache.size(), 1u);
    }
    // The cached tree is reused: a changed tree on disk is not read again.
    fio_resnode changed;
    // Beep now points to click.wav. Reading the tree from disk again would give CLICK below; BEEP
    // shows that the cached tree was used.
    changed.addnode("Sounds")->addkey("Beep", 4, "click.wav");
    ArchiveWriter base2;
    base2.add("skinedit.tmp", treebytes(changed));
    base2.add("click.wav", std::string("CLICK"));
    // Still needed: the cached tree names beep.wav, and the entry itself must be found in the
    // rewritten skin.
    base2.add("beep.wav", std::string("BEEP"));
    ASSERT_TRUE(base2.save("base.skn"));
    {
        fio_file out;
        fio_resitem* beep = middletree.findpath("Sounds\\Beep");
        // This overload takes the item itself instead of a root and a path.
        EXPECT_TRUE(safereferenceopen(out, beep, &container, cache));
        EXPECT_EQ(readall(out), "BEEP");
        EXPECT_EQ(cache.size(), 1u);
    }

    // Errors are thrown as a uti_string holding the message. The fixed text stands for a call that
    // did not throw, so it cannot match an expected message.
    auto message = [&](const char* path, fio_resnode* root) {
        fio_file out;
        try {
            safereferenceopen(out, path, root, &container, cache);
        } catch (const uti_string& e) {
            return std::string(e.c_str());
        }
        return std::string("no throw");
    };
    EXPECT_EQ(message("Sounds", &middletree),
              "safereferenceopen: internal logic error, respath Sounds points to non-key, couldn't dyncast.");
    fio_resnode missing;
    missing.addkey("K", 4, "~REF:gone.skn");
    EXPECT_EQ(message("K", &missing),
              "safereferenceopen: could not load resource K because there was a problem opening the referenced "
              "skin file gone.skn.  Ensure this file exists and try again.");

    // Two skins that refer to each other fail cleanly.
    fio_resnode loop;
    // K in loop.skn refers to loop.skn again, so following it leads back to the same key. The
    // chain has to be broken with an error and not be followed for ever.
    loop.addkey("K", 4, "~REF:loop.skn");
    ArchiveWriter loopskin;
    loopskin.add("skinedit.tmp", treebytes(loop));
    ASSERT_TRUE(loopskin.save("loop.skn"));
    EXPECT_NE(message("K", &loop).find("safereferenceopen: could not load resource K"), std::string::npos);

    ArchiveWriter broken;
    // Four bytes, read as the first integer of the stream. They do not make 99, so the tree is
    // rejected.
    broken.add("skinedit.tmp", std::string("junk"));
    ASSERT_TRUE(broken.save("broken.skn"));
    fio_resnode tobroken;
    tobroken.addkey("K", 4, "~REF:broken.skn");
    EXPECT_EQ(message("K", &tobroken), "safereferenceopen: couldn't load resource tree in skin broken.skn");
}

TEST(ResourceTree, SaveToAHandleWritesTheSameBytes) {
    TempDir dir;
    fio_resnode root;
    buildsample(root);
    // The descriptor is open for writing only, so the result is read back by name through a
    // separate fio_file.
    int fd = ::open("tree.tmp", O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(root.save(fd, false), 0);
    ::close(fd);
    fio_file f("tree.tmp");
    std::vector<unsigned char> v;
    f.readall(v);
    EXPECT_EQ(Bytes(v.begin(), v.end()), saved(root));
}
