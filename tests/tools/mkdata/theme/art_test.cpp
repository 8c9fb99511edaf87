// The theme's pictures as the game will read them: every file and skin picture it names is
// there with the size and frames the game relies on, keyed pictures stay keyed where they
// should once the display turns them into 16 bits, and the ball colours stay apart for
// colour-blind players.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tools/mkdata/layout.h"
#include "tools/mkdata/theme/balls.h"
#include "tools/mkdata/theme/catalogue.h"
#include "tools/mkdata/theme/planets.h"
#include "tools/mkdata/theme/portraits.h"
#include "tools/mkdata/theme/worldmaps.h"

namespace {

using theme::ArtPiece;

const std::vector<ArtPiece>& art() {
    static const std::vector<ArtPiece> pieces = theme::art_catalogue();
    return pieces;
}

bool starts(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
bool ends(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

std::string numbered(const char* format, int n) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// What the game reads, each name with how many skins hold it (2) or once for the title archive.
std::map<std::string, int> required() {
    std::map<std::string, int> r;
    const char* balls[] = {"Ball 1", "Ball 2", "Ball 3",        "Ball 4",     "Ball 5",
                           "Ball 6", "Ball 7", "Wildcard Ball", "Black Ball", "Exit Space"};
    for (const char* b : balls)
        for (const char* key : {"Normal Sprite", "Shimmer Sprite", "Explo Sprite"})
            r[std::string("Ball Resources\\") + b + "\\" + key] = 2;
    const char* powerups[] = {"Bomb",         "Gunk",         "Score Up",      "Score Down", "Shifter Up",
                              "Shifter Down", "Shifter Left", "Shifter Right", "Sloth",      "Laser",
                              "Pause",        "SuperPause",   "Hyper",         "Jackhammer", "Sluggish",
                              "Locker",       "Rejector",     "Mutator",       "Creator",    "Vaporizer",
                              "Homogenizer",  "Duplicator",   "Blockerrow",    "Speeder",    "Slower"};
    for (const char* p : powerups) r[std::string("Ball Resources\\Powerup - ") + p + "\\Normal Sprite"] = 2;
    for (int n = 1; n <= 5; ++n) r["Explosion Resources\\Explo " + std::to_string(n)] = 2;
    for (const char* m : {"Sparkle", "Fake", "Powerup Select", "Game Over", "Level Complete", "Ready", "Begin"})
        r[std::string("Misc. Resources\\") + m] = 2;
    r["General Info\\Skin Thumbnail"] = 2;
    for (int n = 0; n < 12; ++n) r[numbered("PORT%04d.s16", n)] = 1;
    for (const char* f : {"kitelogo.s16",
                          "sun.s16",
                          "pln_complete.s16",
                          "parts.s16",
                          "normnode.s16",
                          "pwrnode.s16",
                          "wtnode.s16",
                          "donenode.s16",
                          "local.s16",
                          "ready.s16",
                          "crown.s16",
                          "credits_title.s16",
                          "credits_design.s16",
                          "credits_art.s16",
                          "credits_code.s16",
                          "credits_sfx.s16",
                          "credits_vfx.s16",
                          "credits_music.s16",
                          "credits_betatesters.s16",
                          "credits_thanks.s16",
                          "credits_hints.s16"})
        r[f] = 1;
    for (int i = 0; i < 6; ++i)
        for (const char* f : {"planet%d.s16", "pln%dicon.s16", "planet%d_name.s16", "planet%d_desc.s16"})
            r[numbered(f, i)] = 1;
    for (int i = 1; i <= 6; ++i) r[numbered("wrld%04d.mcw|map.s16", i)] = r[numbered("wrld%04d.mcw|part.s16", i)] = 1;
    return r;
}

// Frame count and size a name must have; 0 leaves that measure free, frames -2 means animated
// (two or more frames, each with a delay).
struct Shape {
    int width, height, frames;
};

Shape expected(const std::string& name) {
    if (starts(name, "Ball Resources\\")) return {32, 32, ends(name, "\\Shimmer Sprite") ? -2 : 0};
    if (starts(name, "Explosion Resources\\") || name == "Misc. Resources\\Sparkle" || name == "sun.s16")
        return {0, 0, -2};
    if (starts(name, "PORT")) return {theme::portrait_size, theme::portrait_size, 1};
    if (name == "parts.s16") return {0, 0, 12};
    if (starts(name, "planet") && name.find('_') == std::string::npos) return {0, 0, theme::planet_frames};
    if (ends(name, "node.s16")) return {16, 16, name == "donenode.s16" ? 1 : -2};
    return {0, 0, 1};
}

// 0x00BBGGRR as a display of 16 bits holds it.
uint32_t in565(uint32_t v) { return (v & 0xF8) >> 3 | (v >> 8 & 0xFC) << 3 | (v >> 16 & 0xF8) << 8; }
uint32_t in555(uint32_t v) { return (v & 0xF8) >> 3 | (v >> 8 & 0xF8) << 2 | (v >> 16 & 0xF8) << 7; }

} // namespace

TEST(ThemeArt, EveryPictureTheGameReadsIsThereWithTheSizeAndFramesItExpects) {
    std::map<std::string, int> seen;
    for (const ArtPiece& p : art()) {
        SCOPED_TRACE(p.group + ": " + p.name);
        ++seen[p.name];
        ASSERT_TRUE(p.sprite.valid());
        ASSERT_GT(p.sprite.count(), 0u);
        const Shape want = expected(p.name);
        if (want.frames > 0) {
            EXPECT_EQ(p.sprite.count(), size_t(want.frames));
        }
        if (want.frames == -2) {
            EXPECT_GE(p.sprite.count(), 2u);
        }
        const mtools::SpriteFrame& first = p.sprite.frame(0);
        for (size_t i = 0; i < p.sprite.count(); ++i) {
            const mtools::SpriteFrame& f = p.sprite.frame(i);
            // The game sizes erasers and hit boxes from a sprite's largest frame: frames agree.
            EXPECT_EQ(f.width, first.width) << "frame " << i;
            EXPECT_EQ(f.height, first.height) << "frame " << i;
            if (want.width) {
                EXPECT_EQ(f.width, want.width);
            }
            if (want.height) {
                EXPECT_EQ(f.height, want.height);
            }
            if (want.frames == -2) {
                EXPECT_GT(f.delay, 0) << "frame " << i << " of an animation has a delay";
            }
            EXPECT_LE(f.width, 800);
            EXPECT_LE(f.height, 600);
        }
    }
    for (const auto& [name, count] : required()) EXPECT_EQ(seen[name], count) << name;
    // Overlays are drawn at their own size over a grid, which is 600 x 450 in the adventure.
    for (const ArtPiece& p : art())
        if (starts(p.name, "Misc. Resources\\")) {
            EXPECT_LE(p.sprite.frame(0).width, 600) << p.name;
            EXPECT_LE(p.sprite.frame(0).height, 450) << p.name;
        }
    // Player rows draw a portrait centred when it fits their cell (110 high, less 3 a side).
    EXPECT_LE(theme::portrait_size, 104);
}

TEST(ThemeArt, NoOpaquePixelTurnsIntoTheKeyColourIn16Bits) {
    for (const ArtPiece& p : art()) {
        SCOPED_TRACE(p.group + ": " + p.name);
        // Portraits, maps and thumbnails are opaque: no pixel may vanish, and the player rows
        // key portraits with pure green.
        const bool opaque = starts(p.name, "PORT") || ends(p.name, "map.s16") || ends(p.name, "Skin Thumbnail");
        int keyed = 0;
        for (size_t i = 0; i < p.sprite.count(); ++i) {
            const mtools::SpriteFrame& f = p.sprite.frame(i);
            ASSERT_EQ(f.colourkey, 0u);
            for (uint32_t v : f.pixels) {
                if (v == 0) {
                    ++keyed;
                    continue;
                }
                ASSERT_NE(in565(v), 0u) << std::hex << v << " shows as the key in 565";
                ASSERT_NE(in555(v), 0u) << std::hex << v << " shows as the key in 555";
                if (starts(p.name, "PORT")) {
                    ASSERT_NE(in565(v), in565(0x00FF00)) << std::hex << v;
                    ASSERT_NE(in555(v), in555(0x00FF00)) << std::hex << v;
                }
            }
        }
        if (opaque) {
            EXPECT_EQ(keyed, 0);
        }
    }
}

TEST(ThemeArt, BallAndPowerupEdgesAreDarkSoKeyedEdgesAreCleanOnAnyBackground) {
    for (const ArtPiece& p : art()) {
        if (!starts(p.name, "Ball Resources\\") || !ends(p.name, "\\Normal Sprite")) continue;
        SCOPED_TRACE(p.group + ": " + p.name);
        const mtools::SpriteFrame& f = p.sprite.frame(0);
        int edge = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                if (f.at(x, y) == 0) continue;
                const bool border = x == 0 || y == 0 || x == f.width - 1 || y == f.height - 1 || f.at(x - 1, y) == 0 ||
                                    f.at(x + 1, y) == 0 || f.at(x, y - 1) == 0 || f.at(x, y + 1) == 0;
                if (!border) continue;
                ++edge;
                const uint32_t v = f.at(x, y);
                const int brightest = std::max({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF)});
                EXPECT_LT(brightest, 110) << "edge pixel " << x << "," << y << " is " << std::hex << v;
            }
        EXPECT_GT(edge, 40) << "a round outline";
        // The stretch that draws a cell leaves out the last column: it holds nothing.
        for (int y = 0; y < f.height; ++y) EXPECT_EQ(f.at(f.width - 1, y), 0u) << "row " << y;
    }
}

namespace {

struct Lab {
    double l, a, b;
};

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Simulated dichromat vision (full severity, in linear RGB), then CIELAB under D65.
using Matrix = std::array<std::array<double, 3>, 3>;
const Matrix normal = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Matrix protan = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
const Matrix deutan = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};

Lab seen(const Matrix& m, double r, double g, double b) {
    const double in[3] = {linear(r), linear(g), linear(b)};
    double o[3];
    for (int i = 0; i < 3; ++i) o[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
    const double X = 0.4124 * o[0] + 0.3576 * o[1] + 0.1805 * o[2], Y = 0.2126 * o[0] + 0.7152 * o[1] + 0.0722 * o[2],
                 Z = 0.0193 * o[0] + 0.1192 * o[1] + 0.9505 * o[2];
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    const double fx = f(X / 0.95047), fy = f(Y), fz = f(Z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The smallest colour difference (CIE 1976) between any two of the colours under the vision.
double closest(const Matrix& m, const std::vector<std::array<double, 3>>& colours) {
    double best = 1e9;
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t j = i + 1; j < colours.size(); ++j) {
            const Lab a = seen(m, colours[i][0], colours[i][1], colours[i][2]);
            const Lab b = seen(m, colours[j][0], colours[j][1], colours[j][2]);
            best = std::min(best, std::hypot(a.l - b.l, a.a - b.a, a.b - b.b));
        }
    return best;
}

// The mean colour of a ball as drawn (frame 0 at rest), emblem and shading included.
std::array<double, 3> drawn(theme::SkinStyle style, int colour) {
    const mtools::SpriteFrame f = theme::ball_sprites(style, theme::BallKind(colour)).normal.frame(0);
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (uint32_t v : f.pixels)
        if (v) sum[0] += (v & 0xFF) / 255.0, sum[1] += (v >> 8 & 0xFF) / 255.0, sum[2] += (v >> 16 & 0xFF) / 255.0, ++n;
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

} // namespace

TEST(ThemeArt, TheSevenBallColoursStayApartForProtanopesAndDeuteranopes) {
    // Two colours 20 apart in CIELAB are told apart at a glance; the drawn balls, averaged
    // over shading and emblem, keep at least 12.
    for (theme::SkinStyle style : {theme::SkinStyle::glossy, theme::SkinStyle::paper}) {
        std::vector<std::array<double, 3>> hues, balls;
        for (int c = 1; c <= 7; ++c) {
            const theme::Rgb h = theme::ball_colour(style, c);
            hues.push_back({h.r / 255.0, h.g / 255.0, h.b / 255.0});
            balls.push_back(drawn(style, c));
        }
        for (const auto& [vision, m] :
             {std::pair{"normal", &normal}, {"protanopia", &protan}, {"deuteranopia", &deutan}}) {
            SCOPED_TRACE(std::string(style == theme::SkinStyle::glossy ? "default" : "paper") + ", " + vision);
            EXPECT_GE(closest(*m, hues), 20.0);
            EXPECT_GE(closest(*m, balls), 12.0);
        }
    }
}

TEST(ThemeArt, AWorldMapFillsItsPlanAndSkipsLinksToNodesItDoesNotHave) {
    theme::MapPlan plan;
    plan.width = 200, plan.height = 120;
    plan.nodes = {{10, 10}, {150, 80}};
    plan.links = {{0, 1}, {0, 7}, {-1, 1}};
    for (int world = 0; world < theme::planet_count; ++world) {
        const mtools::SpriteWriter w = theme::world_map(world, plan);
        ASSERT_EQ(w.count(), 1u);
        EXPECT_EQ(w.frame(0).width, 200);
        EXPECT_EQ(w.frame(0).height, 120);
        // Along the route between the nodes (centres 18,18 and 158,88) one colour runs, apart
        // from the land beside it.
        auto gap = [&](int x0, int y0, int x1, int y1) {
            const uint32_t a = w.frame(0).at(x0, y0), b = w.frame(0).at(x1, y1);
            int d = 0;
            for (int s = 0; s < 24; s += 8) d += std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF));
            return d;
        };
        EXPECT_LT(gap(88, 53, 64, 41), gap(88, 53, 100, 95)) << "world " << world;
    }
}

// World select draws a planet's name and description from the top-left corner of their boxes:
// the text stands inside each box, off its edges.
TEST(ThemeArt, APlanetsNameAndDescriptionStandInsideTheirWorldSelectBoxes) {
    std::ifstream in(std::string(MT_SOURCE_DIR) + "/data/screens/world.layout");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Layout layout;
    std::string error;
    ASSERT_TRUE(parse_layout(text, "world.layout", layout, error)) << error;
    auto box = [&](const char* id) {
        for (const LayoutWindow& w : layout.controls)
            if (w.id == id) return std::array<int, 2>{w.right - w.left, w.bottom - w.top};
        return std::array<int, 2>{0, 0};
    };
    constexpr int margin = 3;
    for (int i = 0; i < theme::planet_count; ++i)
        for (const auto& [made, id] : {std::pair{theme::planet_name_sprite(i), "IDC_PLANETNAME"},
                                       std::pair{theme::planet_description_sprite(i), "IDC_PLANETDESC"}}) {
            SCOPED_TRACE(std::string(id) + " of planet " + std::to_string(i));
            ASSERT_EQ(made.count(), 1u);
            const mtools::SpriteFrame& f = made.frame(0);
            int left = f.width, top = f.height, right = -1, bottom = -1;
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x)
                    if (f.at(x, y) != 0)
                        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                        bottom = std::max(bottom, y);
            ASSERT_GE(right, 0) << "something drawn";
            const std::array<int, 2> size = box(id);
            EXPECT_GE(left, margin);
            EXPECT_GE(top, margin);
            EXPECT_LT(right, size[0] - margin);
            EXPECT_LT(bottom, size[1] - margin);
        }
}
