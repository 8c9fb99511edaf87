// Ball images from skins made in code: every picture, the fallbacks, the failures and the kinds
// they stand for.
#include "draw_fixture.h"
#include "engine/fio/fio_file.h"
#include "engine/spr/spr_sprite.h"
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"

namespace {

using namespace draw_test;

class BallImages : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        open();
    }
    void TearDown() override {
        images.reset();
        DrawTest::TearDown();
    }
    int loadskin(skinbuilder& skin, const std::string& name = "test.skn") {
        EXPECT_TRUE(skin.save(name));
        images = std::make_unique<game_ball_images>();
        EXPECT_EQ(images->init(spr.get()), 0);
        return images->loadfromskin(name.c_str());
    }
    std::unique_ptr<game_ball_images> images;
};

TEST_F(BallImages, EveryBallAndPowerupPictureOfASkinLoads) {
    skinbuilder skin;
    addballs(skin, 24, 4, 30);
    skin.picture("Ball Resources\\Powerup - Gunk", "Normal Sprite", "gunk.s16", solid(39, 19, {rgb(8, 200, 8)}));
    // The speed changers have pictures of their own, though nothing acts for them.
    skin.picture("Ball Resources\\Powerup - Speeder", "Normal Sprite", "fast.s16", solid(15, 15, {rgb(200, 8, 8)}));
    skin.picture("Ball Resources\\Powerup - Slower", "Normal Sprite", "slow.s16", solid(13, 13, {rgb(8, 8, 200)}));
    ASSERT_EQ(loadskin(skin), 0);
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 97, 98, 99}) {
        const game_ball_images::triple* t = images->gettriple(kind);
        ASSERT_NE(t, nullptr) << kind;
        EXPECT_EQ(t->normal->getframecount(), 1) << kind;
        EXPECT_EQ(t->normal->getwidth(), 24) << kind;
        EXPECT_EQ(t->shimmer->getframecount(), 4) << kind;
        EXPECT_EQ(t->normal->gettransparency(), 100) << kind;
        // Without its own file the third picture is the normal one.
        EXPECT_EQ(t->explo->getframecount(), 1) << kind;
        EXPECT_EQ(images->explosionlength(kind), 120) << kind;
    }
    EXPECT_EQ(images->gettriple(8), nullptr);
    EXPECT_EQ(images->gettriple(100), nullptr);
    EXPECT_EQ(images->explosionlength(100), 0);
    EXPECT_EQ(images->getpowerup(100)->getframecount(), 1);
    EXPECT_EQ(images->getpowerup(101)->getwidth(), 40);
    EXPECT_EQ(images->getpowerup(110)->getframecount(), 0); // no node: a picture without frames
    EXPECT_EQ(images->getimage(125)->getwidth(), 16);
    EXPECT_EQ(images->getimage(126)->getwidth(), 14);
    // The gunk picture is the largest in width, the balls in height.
    EXPECT_EQ(images->maxsize().x, 40);
    EXPECT_EQ(images->maxsize().y, 24);
}

TEST_F(BallImages, KindsMapToThePicturesThePowerupWindowsShow) {
    skinbuilder skin;
    addballs(skin, 16);
    ASSERT_EQ(loadskin(skin), 0);
    const struct {
        int kind;
        spr_sprite* want;
    } cases[] = {
        {108, images->gettriple(99)->normal}, {123, images->gettriple(98)->normal}, {100, images->getpowerup(100)},
        {124, images->getpowerup(124)},       {125, images->getpowerup(125)},       {126, images->getpowerup(126)},
        {127, images->getpowerup(100)},       {1, images->getpowerup(100)},         {50, images->getpowerup(100)},
        {-3, images->getpowerup(100)},
    };
    for (const auto& c : cases) EXPECT_EQ(images->getimage(c.kind), c.want) << c.kind;
    EXPECT_NE(images->getpowerup(125), nullptr);
    EXPECT_EQ(images->getpowerup(164), nullptr);
}

TEST_F(BallImages, AShimmerOrExplosionPictureThatCannotBeOpenedIsTheNormalOne) {
    // Each row leaves "Ball 1"'s "Shimmer Sprite" in another broken state.
    enum broken { nokey, emptyvalue, missingentry, missingskin };
    for (broken b : {nokey, emptyvalue, missingentry, missingskin}) {
        skinbuilder skin;
        skin.picture("Ball Resources\\Ball 1", "Normal Sprite", "n.s16", solid(15, 15, {ballcolours[0]}));
        if (b == emptyvalue) skin.key("Ball Resources\\Ball 1", "Shimmer Sprite", "");
        if (b == missingentry) skin.key("Ball Resources\\Ball 1", "Shimmer Sprite", "gone.s16");
        if (b == missingskin) skin.key("Ball Resources\\Ball 1", "Shimmer Sprite", "~REF:nowhere.skn");
        skin.picture("Ball Resources\\Ball 1", "Explo Sprite", "e.s16", solid(7, 7, {ballcolours[1]}, 10));
        ASSERT_EQ(loadskin(skin), 0) << b;
        const game_ball_images::triple* t = images->gettriple(1);
        EXPECT_EQ(t->shimmer->getwidth(), 16) << b;
        EXPECT_EQ(t->explo->getwidth(), 8) << b;
        // A still picture: the explosion shows for its one frame's delay, here none.
        EXPECT_EQ(images->explosionlength(1), 0) << b;
    }
}

TEST_F(BallImages, ABallWhosePicturesCannotBeOpenedFailsTheLoad) {
    // The shimmer picture falls back to the normal one, so a ball fails when its normal picture
    // cannot be opened or read.
    const std::string want[] = {"Required sprite (a.s16 or a.s16) cannot be opened!",
                                "Required sprite (n.s16 or n.s16) cannot be opened!"};
    for (int row = 0; row < 2; ++row) {
        skinbuilder skin;
        if (row == 0) {
            skin.key("Ball Resources\\Ball 3", "Normal Sprite", "a.s16");
        } else {
            // The normal picture names a file that is not a sprite.
            skin.archive.add("n.s16", std::string("not a sprite"));
            skin.key("Ball Resources\\Ball 3", "Normal Sprite", "n.s16");
            skin.key("Ball Resources\\Ball 3", "Shimmer Sprite", "b.s16");
        }
        logtext().clear();
        EXPECT_EQ(loadskin(skin), -1) << row;
        EXPECT_TRUE(logged("\ngame_ball_images::load: caught exception.")) << row;
        EXPECT_TRUE(logged(want[row])) << logtext();
    }
}

TEST_F(BallImages, ASkinThatCannotBeReadGivesItsCode) {
    images = std::make_unique<game_ball_images>();
    ASSERT_EQ(images->init(spr.get()), 0);
    EXPECT_EQ(images->loadfromskin("nothere.skn"), -2);
    mtools::ArchiveWriter bad;
    bad.add("skinedit.tmp", std::string("\x05\x00\x00\x00", 4));
    ASSERT_TRUE(bad.save("bad.skn"));
    EXPECT_EQ(images->loadfromskin("bad.skn"), -1);
    mtools::ArchiveWriter notree;
    notree.add("other.tmp", std::string("x"));
    ASSERT_TRUE(notree.save("notree.skn"));
    EXPECT_EQ(images->loadfromskin("notree.skn"), -1);
}

TEST_F(BallImages, TheSpritesBelongToTheSpriteManagerUntilTheSetGoes) {
    const int before = spr->getspritecount();
    images = std::make_unique<game_ball_images>();
    ASSERT_EQ(images->init(spr.get()), 0);
    EXPECT_EQ(spr->getspritecount(), before + 3 * game_ball_images::triplecount + 27);
    // A second init makes a new set, not a second one beside it.
    ASSERT_EQ(images->init(spr.get()), 0);
    EXPECT_EQ(spr->getspritecount(), before + 3 * game_ball_images::triplecount + 27);
    images.reset();
    EXPECT_EQ(spr->getspritecount(), before);
}

TEST_F(BallImages, ReferencesToAnotherSkinAreFollowed) {
    skinbuilder base;
    base.picture("Ball Resources\\Ball 2", "Normal Sprite", "b2.s16", solid(11, 11, {ballcolours[1]}));
    ASSERT_TRUE(base.save("base.skn"));
    skinbuilder skin;
    skin.key("Ball Resources\\Ball 2", "Normal Sprite", "~REF:base.skn");
    ASSERT_EQ(loadskin(skin), 0);
    EXPECT_EQ(images->gettriple(2)->normal->getwidth(), 12);
    EXPECT_EQ(images->gettriple(2)->shimmer->getwidth(), 12);
}

} // namespace
